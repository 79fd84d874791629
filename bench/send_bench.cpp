// The send path at scale.
//
// SendlogThousand: the built program runs sendlog of one text to 1,000 numbers
// from a list file against the fake modem (in this process, on a
// pseudo-terminal, answering at once). Reports the program's wall time and
// the peak resident memory of the program process (the largest child waited
// for, from getrusage).
//
// ParseListFile: a list file of 100,000 numbers read and cleaned by the option
// parser and cut into items as the send loop does; once as plain numbers one
// per line, once as phonebook lines (index, "number", type, "name"), which
// takes the slower path that tests every entry.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "front/cmdline.h"
#include "platform/program_folder.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

std::string ListFile(int count, bool phonebook_lines) {
  std::string content;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(90000000 + i);
    if (phonebook_lines) {
      content += std::to_string(i + 1) + ",\"+65" + number + "\",145,\"Name " + std::to_string(i) + "\"\r\n";
    } else {
      content += number + "\r\n";
    }
  }
  return content;
}

void SendlogThousand(benchmark::State& state) {
  constexpr int kNumbers = 1000;
  for (auto _ : state) {
    FakeModem modem;
    Program program;
    program.WriteFile("list.txt", ListFile(kNumbers, false));
    const RunResult r = program.Run(
        {"/action=sendlog", modem.PortOption(), "/ccode=65", "/mobile=list.txt", "/msg=Meeting at ten", "/quiet"});
    if (r.exit_code != 0 || modem.SentPdus().size() != kNumbers) {
      state.SkipWithError("the run did not send every number");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
  state.counters["numbers"] = kNumbers;
}
BENCHMARK(SendlogThousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void ParseListFile(benchmark::State& state) {
  constexpr int kNumbers = 100000;
  const bool phonebook_lines = state.range(0) != 0;
  ScopedTempDir dir("quorvex-bench");
  ScopedProgramFolder folder(dir.path());
  dir.WriteFile("list.txt", ListFile(kNumbers, phonebook_lines));
  const std::string cmdline = "quorvex /action=sendlog /mobile=" + dir.Path("list.txt") + " /msg=hello";
  size_t items = 0;
  for (auto _ : state) {
    clsCmdLine options;
    options.SetCmdLine(cmdline);
    options.SplitLine();
    if (!options.VerifyOK()) {
      state.SkipWithError("the list did not validate");
      break;
    }
    items = text::Split(options.MSISDN(), ";").size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(ParseListFile)->Arg(0)->Arg(1)->ArgNames({"phonebook_lines"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
