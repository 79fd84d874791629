// The read path at scale: the built program runs readall over 1,000 stored
// messages against the fake modem (in this process, on a pseudo-terminal,
// answering at once): one listing of 1,000 messages, then per message a
// decode, the reaction and an AT+CMGD exchange. Reports the program's wall
// time per run.
//
// ReadallThousand/file: the goal case; every record is appended to the day's
//   log before its message is deleted (1,000 appends plus the closing one).
// ReadallThousand/dump: the same without the log, to show what it costs.
// ReadallThousand/run: a program (true) started per message, detached.
//
// ReadallThousandParts/file: 1,000 stored parts, 250 messages of four parts
//   each, joined before the reaction: 250 records, 1,000 AT+CMGD. The goal
//   is no more time per stored message than ReadallThousand/file. The parts
//   are stored round-robin (every message's first part, then every second
//   part, ...), so every message stays open until the last quarter.
//
// The messages alternate between a 7-bit text of 160 characters and a UCS2
// text of 70, from international senders (no profile read per decode); the
// parts between 153 septets and 67 UCS2 units.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "text/text.h"

namespace {

constexpr int kMessages = 1000;
constexpr int kPartsEach = 4;

const std::string kSevenBit160 =
    "How razorback-jumping frogs can level six piqued gymnasts! How razorback-jumping frogs "
    "can level six piqued gymnasts! How razorback-jumping frogs can level six ";
const std::string kUcs2Seventy =
    "Καλημέρα κόσμε, πώς είσαι σήμερα; Привет, мир! Как дела? Всё хорошо, д";

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

void ReadallThousand(benchmark::State& state, const std::string& reaction) {
  for (auto _ : state) {
    FakeModem modem;
    for (int i = 1; i <= kMessages; ++i) {
      const bool ucs2 = i % 2 == 0;
      modem.AddMessage("SM", i, MessageStatus::kUnread,
                       test_pdu::DeliverPdu({std::to_string(6590000000LL + i), test_pdu::kInternational,
                                             ucs2 ? kUcs2Seventy : kSevenBit160, ucs2}));
    }
    Program program;
    const RunResult r =
        program.Run({"/action=readall", modem.PortOption(), "/newsms=" + reaction, "/quiet"});
    if (r.exit_code != 0 || !modem.Messages("SM").empty()) {
      state.SkipWithError("the run did not read and delete every message");
      break;
    }
    if (reaction == "file" && CountOf(program.ReadLog("InSMS_"), "\n\n") != kMessages) {
      state.SkipWithError("the log does not hold every record");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
  }
  state.counters["messages"] = kMessages;
}

void BM_ReadallThousandParts(benchmark::State& state) {
  const int joined = kMessages / kPartsEach;
  std::vector<std::string> pdus(kMessages);
  for (int m = 0; m < joined; ++m) {
    const bool ucs2 = m % 2 == 1;
    for (int k = 0; k < kPartsEach; ++k) {
      test_pdu::Deliver part{std::to_string(6590000000LL + m), test_pdu::kInternational,
                             ucs2 ? text::CutUtf16(kUcs2Seventy, 67) : kSevenBit160.substr(0, 153), ucs2};
      part.part = test_pdu::Part{static_cast<unsigned>(m % 256), kPartsEach, static_cast<unsigned>(k + 1)};
      pdus[k * joined + m] = test_pdu::DeliverPdu(part);
    }
  }
  for (auto _ : state) {
    FakeModem modem;
    for (int i = 0; i < kMessages; ++i) modem.AddMessage("SM", i + 1, MessageStatus::kUnread, pdus[i]);
    Program program;
    const RunResult r = program.Run({"/action=readall", modem.PortOption(), "/newsms=file", "/quiet"});
    if (r.exit_code != 0 || !modem.Messages("SM").empty()) {
      state.SkipWithError("the run did not read and delete every part");
      break;
    }
    if (CountOf(program.ReadLog("InSMS_"), "\n\n") != joined) {
      state.SkipWithError("the log does not hold one record per joined message");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
  }
  state.counters["parts"] = kMessages;
  state.counters["messages"] = joined;
}

void BM_ReadallThousandFile(benchmark::State& s) { ReadallThousand(s, "file"); }
void BM_ReadallThousandDump(benchmark::State& s) { ReadallThousand(s, "dump"); }
void BM_ReadallThousandRun(benchmark::State& s) { ReadallThousand(s, "run true $msisdn$"); }

BENCHMARK(BM_ReadallThousandFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadallThousandDump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadallThousandParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadallThousandRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
