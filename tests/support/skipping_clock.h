#pragma once
// Modem time-outs without the wait: a whole command runs in this process
// (RunCommand, the real driver, the fake modem on a pty) on a clock that
// skips idle time while the test says the modem is ignoring a command, so a
// 60-second wait costs well under a second and can still be measured.
//
//   SkippingRun run;
//   modem.AddFault("AT+CMGL", Fault::Silence());
//   EXPECT_EQ(run.Run("quorvex /action=read " + modem.PortOption(), modem,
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
#include "support/fake_modem.h"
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
// unbroken run of such waits is a phase. Its span is the clock time the
// driver saw (skipped and real alike) from its latest write to the modem (the
// command the modem ignores: the driver started its time limit there; before
// any write, the command's first wait) to its next write, which ends the
// phase at once: the waits after it run in real time even while the modem has
// yet to take that command in. A phase that no write ends runs to the end of
// the command.
class SkippingWaiter : public Waiter {
 public:
  SkippingWaiter(SkippingClock& clock, const FakeModem& modem, std::function<bool()> skip)
      : clock_(clock), modem_(modem), skip_(std::move(skip)) {}

  bool Wait(const Waitable* w, int timeout_ms) override {
    return Skipping(timeout_ms, [&](int ms) { return real_.Wait(w, ms); });
  }

  // The listener waits on several waitables at once (port, socket, signal).
  bool WaitAny(const std::vector<const Waitable*>& waitables, int timeout_ms,
               std::vector<bool>& ready) override {
    return Skipping(timeout_ms, [&](int ms) { return real_.WaitAny(waitables, ms, ready); });
  }

  // A phase then runs on across the program's writes (a run of commands
  // that all go unanswered), to the end of the skipping.
  void SkipAcrossWrites() { ends_at_writes_ = false; }
  // For a predicate that names the commands after which to skip: a phase
  // may start again at any later write it holds for.
  void PhasePerCommand() { per_command_ = true; }

  // The span of every skipping phase so far, in order.
  const std::vector<int64_t>& SpansMs() const { return spans_ms_; }

 private:
  enum class Phase { kNone, kSkipping, kOver };
  bool ends_at_writes_ = true;
  size_t over_at_written_ = 0;  // the program's bytes when the phase ended
  bool per_command_ = false;

  template <typename RealWait>
  bool Skipping(int timeout_ms, RealWait real_wait) {
    const int64_t start_ms = clock_.NowMs();
    // The driver waits right after each write, so the start of the first
    // wait that sees new bytes is the time of the write.
    const size_t written = modem_.BytesFromProgram();
    const bool wrote = written != written_;
    if (wrote) {
      written_ = written;
      written_at_ms_ = start_ms;
    }
    if (!skip_()) {
      phase_ = Phase::kNone;
      return real_wait(timeout_ms);
    }
    // With phases per command, a write after the one that ended a phase is
    // another command: when the predicate still holds for it (the modem took
    // the one between in before any wait saw it), a new phase begins, as if
    // the predicate had been seen false in between.
    if (phase_ == Phase::kNone ||
        (per_command_ && phase_ == Phase::kOver && wrote && written_ > over_at_written_)) {
      phase_ = Phase::kSkipping;
      spans_ms_.push_back(0);
    } else if (wrote && ends_at_writes_) {
      phase_ = Phase::kOver;
      over_at_written_ = written_;
    }
    if (phase_ == Phase::kOver) return real_wait(timeout_ms);
    const bool ready = real_wait(std::min(timeout_ms, 1));
    if (!ready) clock_.Skip(timeout_ms);
    spans_ms_.back() = clock_.NowMs() - written_at_ms_;
    return ready;
  }

  SkippingClock& clock_;
  const FakeModem& modem_;
  std::function<bool()> skip_;
  PollWaiter real_;
  size_t written_ = SIZE_MAX;  // none seen yet: the first wait starts the count
  int64_t written_at_ms_ = 0;
  Phase phase_ = Phase::kNone;
  std::vector<int64_t> spans_ms_;
};

// The span of a phase that ran out a time limit of `limit_ms`. The driver
// counts whole ticks of a one-second timer that runs on its own, so its wait
// ends up to a second short of the limit.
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

  // Runs one command line ("quorvex" first) on `modem`'s port with time
  // skipped while `skip` is true; returns its exit status. SpansMs() then
  // holds its phases.
  int Run(const std::string& cmdline, const FakeModem& modem, std::function<bool()> skip) {
    SkippingWaiter waiter(clock_, modem, std::move(skip));
    if (across_writes_) waiter.SkipAcrossWrites();
    if (per_command_) waiter.PhasePerCommand();
    EventLoop loop(clock_, waiter);
    const int status = RunCommand(cmdline, loop);
    spans_ms_ = waiter.SpansMs();
    return status;
  }

  const std::vector<int64_t>& SpansMs() const { return spans_ms_; }
  // Skipping phases run on across the program's writes (see SkippingWaiter).
  void SkipAcrossWrites() { across_writes_ = true; }
  // A phase may start again at each command the predicate names (see
  // SkippingWaiter::PhasePerCommand).
  void PhasePerCommand() { per_command_ = true; }
  // The time the command sees, skips included; for `skip` predicates that
  // skip only so far.
  int64_t NowMs() const { return clock_.NowMs(); }
  const SkippingClock& clock() const { return clock_; }
  // The console text since the last call.
  std::string TakeScreen() { return terminal_.TakeScreen(); }
  // The stderr lines since the last call.
  std::string TakeErrors() { return terminal_.TakeErrors(); }
  const ScopedTempDir& dir() const { return dir_; }

 private:
  ScopedTempDir dir_;
  ScopedProgramFolder folder_{dir_.path()};
  ScriptedTerminal terminal_;
  clsConsole console_{terminal_};
  SkippingClock clock_;
  std::vector<int64_t> spans_ms_;
  bool across_writes_ = false;
  bool per_command_ = false;
};
