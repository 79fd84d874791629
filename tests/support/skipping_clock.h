#pragma once
// Modem time-outs without the wait: a whole command runs in this process
// (RunCommand, the real driver, the fake modem on a pty) on a clock that
// skips idle time while the test says the modem is ignoring a command, so a
// 60-second wait costs well under a second and can still be measured.
//
//   SkippingRun run;
//   modem.AddFault("AT+CMGL", Fault::Silence());
//   EXPECT_EQ(run.Run("quorvex /action=read " + modem.PortOption(),
//                     [&] { return modem.Commands().size() == 2; }), 1);  // CPMS, CMGL
//   EXPECT_THAT(run.SpansMs(), ElementsAre(WaitedOut(60000)));
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "front/run_command.h"
#include "platform/event_loop.h"
#include "platform/program_folder.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

// Real time plus what was skipped.
class SkippingClock : public Clock {
 public:
  int64_t NowMs() const override { return real_.NowMs() + skipped_ms_; }
  void Skip(int64_t ms) { skipped_ms_ += ms; }

 private:
  SteadyClock real_;
  std::atomic<int64_t> skipped_ms_{0};  // a test may read the clock from another thread
};

// While `skip` says so, a wait that sees nothing arrive within a millisecond
// jumps the clock to the end of the wait instead of sleeping it out. Each
// unbroken run of such waits is a phase; its span is the clock time the
// driver saw (skipped and real alike) from the start of the wait during which
// skipping became due (the modem took the command then, just after the driver
// wrote it and started its time limit) to the end of the phase's last wait.
class SkippingWaiter : public Waiter {
 public:
  SkippingWaiter(SkippingClock& clock, std::function<bool()> skip) : clock_(clock), skip_(std::move(skip)) {}

  bool Wait(const Waitable* w, int timeout_ms) override {
    return Skipping(timeout_ms, [&](int ms) { return real_.Wait(w, ms); });
  }

  // The listener waits on several waitables at once (port, socket, signal).
  bool WaitAny(const std::vector<const Waitable*>& waitables, int timeout_ms,
               std::vector<bool>& ready) override {
    return Skipping(timeout_ms, [&](int ms) { return real_.WaitAny(waitables, ms, ready); });
  }

  // The span of every skipping phase so far, in order.
  const std::vector<int64_t>& SpansMs() const { return spans_ms_; }

 private:
  template <typename RealWait>
  bool Skipping(int timeout_ms, RealWait real_wait) {
    const int64_t start_ms = clock_.NowMs();
    const int64_t previous_start_ms = std::exchange(last_start_ms_, start_ms);
    if (!skip_()) {
      in_phase_ = false;
      return real_wait(timeout_ms);
    }
    if (!in_phase_) {
      in_phase_ = true;
      phase_start_ms_ = std::min(previous_start_ms, start_ms);
      spans_ms_.push_back(0);
    }
    const bool ready = real_wait(std::min(timeout_ms, 1));
    if (!ready) clock_.Skip(timeout_ms);
    spans_ms_.back() = clock_.NowMs() - phase_start_ms_;
    return ready;
  }

  SkippingClock& clock_;
  std::function<bool()> skip_;
  PollWaiter real_;
  int64_t last_start_ms_ = INT64_MAX;  // none yet: the phase starts with its own first wait
  bool in_phase_ = false;
  int64_t phase_start_ms_ = 0;
  std::vector<int64_t> spans_ms_;
};

// The span of a phase that ran out a time limit of `limit_ms`. The driver
// counts whole ticks of a one-second timer that runs on its own, so its wait
// ends up to a second short of the limit; waits are still skipped after it
// until the modem takes the next command (a poll tick or two).
inline auto WaitedOut(int64_t limit_ms) {
  return ::testing::AllOf(::testing::Ge(limit_ms - 1000), ::testing::Le(limit_ms + 500));
}

// Commands run in this process with a scratch folder as the program folder
// (profile, logs) and a scripted console.
class SkippingRun {
 public:
  SkippingRun() { Console = &console_; }
  ~SkippingRun() { Console = nullptr; }
  SkippingRun(const SkippingRun&) = delete;
  SkippingRun& operator=(const SkippingRun&) = delete;

  // Runs one command line ("quorvex" first) with time skipped while `skip`
  // is true; returns its exit status. SpansMs() then holds its phases.
  int Run(const std::string& cmdline, std::function<bool()> skip) {
    SkippingWaiter waiter(clock_, std::move(skip));
    EventLoop loop(clock_, waiter);
    const int status = RunCommand(cmdline, loop);
    spans_ms_ = waiter.SpansMs();
    return status;
  }

  const std::vector<int64_t>& SpansMs() const { return spans_ms_; }
  const SkippingClock& clock() const { return clock_; }
  // The console text since the last call.
  std::string TakeScreen() { return terminal_.TakeScreen(); }
  // The problem lines since the last call.
  std::string TakeErrors() { return terminal_.TakeErrors(); }
  const ScopedTempDir& dir() const { return dir_; }

 private:
  ScopedTempDir dir_;
  ScopedProgramFolder folder_{dir_.path()};
  ScriptedTerminal terminal_;
  clsConsole console_{terminal_};
  SkippingClock clock_;
  std::vector<int64_t> spans_ms_;
};
