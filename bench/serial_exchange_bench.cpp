// The AT exchange's two figures.
//
// ReplyToReturn: from the moment the fake modem (in this process, on a
// pseudo-terminal) has written its reply to the moment SendATCommand returns,
// with the event loop set up as the command runner sets it up (receive event
// plus the 100 ms poll). PollTimerOnly is the same without the receive event,
// for comparison. Counters: median, 90th percentile and largest, in us.
//
// SilentWaitCpu: CPU time while SendATCommand waits out its 10 s limit on a
// modem that never answers: the waiting thread's own CPU time.
// SilentProgramCpu: the built program running `at` against such a modem,
// user plus system time of the whole process (from getrusage of children).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "modem/at.h"
#include "platform/event_loop.h"
#include "platform/program_folder.h"
#include "serial/comm_port.h"
#include "serial/port_timers.h"
#include "serial/receive_buffer.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// The runner's timers and receive event around one modem object.
class Link {
 public:
  explicit Link(bool receive_event) {
    if (!receive_event) loop_.ClearReadySource();
    modem_.SetEcho(false);
    at_.SetDeviceName("COM" + modem_.SlavePath());
    at_.SetWaitFor("OK");
    at_.SetAT("AT");
  }
  bool Open() { return at_.OpenComm(); }

  FakeModem& modem() { return modem_; }
  clsAT& at() { return at_; }

 private:
  ScopedTempDir dir_;
  ScopedProgramFolder folder_{dir_.path()};
  SteadyClock clock_;
  PollWaiter waiter_;
  EventLoop loop_{clock_, waiter_};
  PortTimers timers_{loop_};
  FakeModem modem_;
  clsAT at_{loop_};  // last: released first, closing the port
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void Latency(benchmark::State& state, bool receive_event) {
  Link link(receive_event);
  if (!link.Open()) {
    state.SkipWithError("port did not open");
    return;
  }
  std::vector<double> samples;
  int skipped = 0;
  for (auto _ : state) {
    if (link.at().SendATCommand() != 0) {
      state.SkipWithError("no OK");
      break;
    }
    const auto returned = Clock::now();
    const std::chrono::duration<double> latency = returned - link.modem().LastWrite();
    // A stamp at or after the return is of no reply this exchange waited for.
    if (latency.count() <= 0) {
      ++skipped;
      continue;
    }
    state.SetIterationTime(latency.count());
    samples.push_back(latency.count() * 1e6);
  }
  state.counters["skipped"] = skipped;
  if (samples.empty()) return;
  state.counters["median_us"] = Percentile(samples, 0.5);
  state.counters["p90_us"] = Percentile(samples, 0.9);
  state.counters["max_us"] = Percentile(samples, 1.0);
}

void ReplyToReturn(benchmark::State& state) { Latency(state, true); }
BENCHMARK(ReplyToReturn)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void PollTimerOnly(benchmark::State& state) { Latency(state, false); }
BENCHMARK(PollTimerOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void SilentWaitCpu(benchmark::State& state) {
  Link link(true);
  link.modem().AddFault("AT", Fault::Silence());
  if (!link.Open()) {
    state.SkipWithError("port did not open");
    return;
  }
  link.at().SetTimeLimit(10);
  for (auto _ : state) {
    const double cpu_before = ThreadCpuMs();
    const auto start = Clock::now();
    if (link.at().SendATCommand() != -2) state.SkipWithError("the silent modem answered");
    const std::chrono::duration<double> waited = Clock::now() - start;
    state.SetIterationTime(waited.count());
    state.counters["cpu_ms"] = ThreadCpuMs() - cpu_before;
  }
}
BENCHMARK(SilentWaitCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

double ChildrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void SilentProgramCpu(benchmark::State& state) {
  FakeModem modem;
  modem.AddFault("AT", Fault::Silence());
  Program program;
  for (auto _ : state) {
    const double cpu_before = ChildrenCpuMs();
    const RunResult r = program.Run({"/action=at", "/msg=AT", modem.PortOption(), "/quiet"});
    if (r.exit_code != 1) state.SkipWithError("the silent modem answered");
    state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
    state.counters["cpu_ms"] = ChildrenCpuMs() - cpu_before;
  }
}
BENCHMARK(SilentProgramCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
