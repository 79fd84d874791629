// The listener's four figures.
//
// NoticeToReaction: from the moment the fake modem (in this process, on a
// pseudo-terminal) has written "+CMTI" to (a) the listener's message handler
// being called (to_handler: all of the listener's own delay before the
// message is read) and (b) the event line of the handled message being
// written (to_event: the AT+CMGR exchange, the decoding, the reaction, the
// AT+CMGD exchange and the line). The reaction starts between the two, so
// (b) bounds the time to it from above, the modem's replies included.
// exchange_us is one AT exchange's round trip on the same link, for scale.
//
// IdleCpu: the built program listening on a quiet modem for 60 s: its user
// plus system time as a share of one core.
//
// HandOverOverhead: the built program sending one text to 1 and to 10
// numbers, with the port its own (direct) and through a running listener
// (handed), each run from spawn to exit; medians, and the difference per
// message.
//
// MemoryAfterMessages: the listener's resident memory after 100, 1,000 and
// 10,000 messages handled, each stored and named while it listens.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "console/console.h"
#include "modem/at.h"
#include "platform/event_loop.h"
#include "platform/program_folder.h"
#include "serial/comm_port.h"
#include "serial/port_timers.h"
#include "service/listener.h"
#include "service/message_handler.h"
#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

const std::string kPdu = test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, "benchmark"});

// Stamps the moment each event line of a handled message is written.
class StampingTerminal : public Terminal {
 public:
  bool Write(std::string_view text) override {
    if (text.find("SMS from") != std::string_view::npos) {
      handled_at = Clock::now();
      ++handled;
    }
    if (text.find("Listening on") != std::string_view::npos) started = true;
    return true;
  }
  void WriteError(std::string_view) override {}
  LineRead ReadLine(std::string&) override { return LineRead::kEnd; }
  bool IsTerminal() const override { return false; }

  std::atomic<int> handled{0};
  std::atomic<bool> started{false};
  Clock::time_point handled_at;
};

// The modem layer's handler, with the moment it is called and the modem's
// last write before that (the notice) noted.
class TimedHandler : public MessageHandler {
 public:
  TimedHandler(std::unique_ptr<MessageHandler> inner, const FakeModem& modem) : inner_(std::move(inner)), modem_(modem) {}
  void HandleStored() override { inner_->HandleStored(); }
  void HandleNotified(const Notification& n) override {
    entered_at = Clock::now();
    notice_at = modem_.LastWrite();
    inner_->HandleNotified(n);
  }
  void LinkReopened() override { inner_->LinkReopened(); }

  Clock::time_point entered_at;
  Clock::time_point notice_at;

 private:
  std::unique_ptr<MessageHandler> inner_;
  const FakeModem& modem_;
};

void NoticeToReaction(benchmark::State& state) {
  ScopedTempDir dir;
  ScopedProgramFolder folder(dir.path());
  StampingTerminal terminal;
  clsConsole console(terminal);
  Console = &console;
  SteadyClock clock;
  PollWaiter waiter;
  EventLoop loop(clock, waiter);
  PortTimers timers(loop);
  FakeModem modem;
  clsAT at(loop);
  at.SetDeviceName("COM" + modem.SlavePath());

  // One exchange's round trip on this link, the listener not yet running.
  std::vector<double> exchanges;
  if (!at.OpenComm()) {
    state.SkipWithError("port did not open");
    return;
  }
  at.SetAT("ATE0");
  at.SendATCommand();
  at.SetAT("AT");
  for (int i = 0; i < 200; ++i) {
    const auto start = Clock::now();
    at.SendATCommand();
    exchanges.push_back(Us(Clock::now() - start));
  }
  CommPort.reset();

  TimedHandler* timed = nullptr;
  Listener listener(at, loop, {"COM" + modem.SlavePath(), "dump", "SM", 60},
                    [&](ServiceOutput& out, std::function<bool()> go_on) {
                      auto handler = std::make_unique<TimedHandler>(
                          MakeModemMessageHandler(at, {"dump", "SM", "COM" + modem.SlavePath()}, out, go_on), modem);
                      timed = handler.get();
                      return handler;
                    });
  std::thread running([&] { listener.Run(); });
  while (!terminal.started) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);  // the first listing is done

  std::vector<double> to_handler, to_event;
  for (auto _ : state) {
    const int before = terminal.handled;
    modem.ReceiveMessage("SM", kPdu);
    while (terminal.handled == before) std::this_thread::yield();
    to_handler.push_back(Us(timed->entered_at - timed->notice_at));
    to_event.push_back(Us(terminal.handled_at - timed->notice_at));
    state.SetIterationTime(to_event.back() / 1e6);
  }
  ::kill(::getpid(), SIGTERM);
  running.join();
  Console = nullptr;

  const double exchange = Percentile(exchanges, 0.5);
  state.counters["exchange_us"] = exchange;
  state.counters["to_handler_us"] = Percentile(to_handler, 0.5);
  state.counters["to_handler_p90_us"] = Percentile(to_handler, 0.9);
  state.counters["to_event_us"] = Percentile(to_event, 0.5);
  state.counters["to_event_p90_us"] = Percentile(to_event, 0.9);
}
BENCHMARK(NoticeToReaction)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

double ChildrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void IdleCpu(benchmark::State& state) {
  FakeModem modem;
  Program program;
  const auto seconds = std::chrono::seconds(state.range(0));
  for (auto _ : state) {
    const double before = ChildrenCpuMs();
    auto listener = program.Start({"/action=listen", modem.PortOption(), "/quiet"});
    std::this_thread::sleep_for(seconds);
    listener->Signal(SIGTERM);
    const RunResult r = listener->Wait(10s);
    if (r.exit_code != 0) state.SkipWithError("the listener did not end well");
    const double cpu_ms = ChildrenCpuMs() - before;
    state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
    state.counters["cpu_ms"] = cpu_ms;
    state.counters["cpu_percent"] = cpu_ms / static_cast<double>(r.elapsed.count()) * 100;
  }
}
BENCHMARK(IdleCpu)->Arg(60)->Arg(5)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The program run to its end with nothing around it to wait on: spawned,
// its output dropped, its end awaited by a blocking waitpid.
double SendMs(const Program& program, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"quorvex"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  int status = 0;
  const bool ran = ::posix_spawn(&pid, program.binary().c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
                   ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const double ms = Us(Clock::now() - start) / 1e3;
  posix_spawn_file_actions_destroy(&actions);
  return ran ? ms : -1;
}

double MedianSendMs(const Program& program, const FakeModem& modem, const std::string& numbers, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double one = SendMs(program, {"/action=send", modem.PortOption(), "/ccode=65", "/mobile=" + numbers,
                                        "/msg=abc", "/quiet"});
    if (one < 0) return -1;
    ms.push_back(one);
  }
  return Percentile(ms, 0.5);
}

void HandOverOverhead(benchmark::State& state) {
  FakeModem modem;
  Program program;
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += (i ? ";" : "") + std::to_string(91234560 + i);
  for (auto _ : state) {
    const double direct_one = MedianSendMs(program, modem, "91234567", 30);
    const double direct_ten = MedianSendMs(program, modem, ten, 15);
    auto listener = program.Start({"/action=listen", modem.PortOption(), "/quiet"});
    std::this_thread::sleep_for(300ms);
    const double handed_one = MedianSendMs(program, modem, "91234567", 30);
    const double handed_ten = MedianSendMs(program, modem, ten, 15);
    listener->Signal(SIGTERM);
    listener->Wait(10s);
    if (direct_one < 0 || direct_ten < 0 || handed_one < 0 || handed_ten < 0) state.SkipWithError("a send failed");
    state.SetIterationTime(handed_one / 1e3);
    state.counters["direct_1_ms"] = direct_one;
    state.counters["handed_1_ms"] = handed_one;
    state.counters["direct_10_ms"] = direct_ten;
    state.counters["handed_10_ms"] = handed_ten;
    state.counters["overhead_1_ms"] = handed_one - direct_one;
    state.counters["overhead_per_msg_of_10_ms"] = (handed_ten - direct_ten) / 10;
  }
}
BENCHMARK(HandOverOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

long ResidentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void MemoryAfterMessages(benchmark::State& state) {
  FakeModem modem;
  Program program;
  for (auto _ : state) {
    auto listener = program.Start({"/action=listen", modem.PortOption(), "/quiet"});
    if (!modem.WaitForCommands(6, 5s)) state.SkipWithError("the listener did not start");
    std::this_thread::sleep_for(100ms);
    const auto start = Clock::now();
    for (int handled = 1; handled <= 10000; ++handled) {
      const size_t before = modem.Commands().size();
      modem.ReceiveMessage("SM", kPdu);
      if (!modem.WaitForCommands(before + 2, 5s)) {
        state.SkipWithError("a message was not handled");
        break;
      }
      if (handled == 100 || handled == 1000 || handled == 10000) {
        std::this_thread::sleep_for(20ms);  // the deletion's reply is read
        state.counters["rss_kb_" + std::to_string(handled)] = static_cast<double>(ResidentKb(listener->pid()));
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    listener->Signal(SIGTERM);
    listener->Wait(10s);
    state.counters["growth_kb_after_100"] = state.counters["rss_kb_10000"] - state.counters["rss_kb_100"];
  }
}
BENCHMARK(MemoryAfterMessages)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
