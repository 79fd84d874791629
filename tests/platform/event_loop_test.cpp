/*
 * Drives EventLoop with a fake clock and waiter so that time passes only inside Wait. RunPending
 * waits no longer than the next timer, stopping early when the ready source's device is ready, and
 * runs what is due. Timers keep their phase at whole periods from their start, and an overdue
 * timer fires once rather than once per missed period. WaitForEvents waits its full time-out
 * whatever the timers hold.
 */
#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Time moves only when the loop waits: each wait advances the clock by the
// whole time-out, unless the fake device is ready.
class FakeClock : public Clock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1000;
};

class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock) : clock_(clock) {}
  // Records each time-out; readiness is reported once, only for a non-null waitable ready within
  // the time-out, and advances the clock by ready_after_ms; otherwise the whole time-out passes.
  bool Wait(const Waitable* w, int timeout_ms) override {
    waits.push_back(timeout_ms);
    if (w != nullptr && ready_after_ms >= 0 && ready_after_ms <= timeout_ms) {
      clock_.now += ready_after_ms;
      ready_after_ms = -1;
      return true;
    }
    clock_.now += timeout_ms;
    return false;
  }
  std::vector<int> waits;
  int ready_after_ms = -1;

 private:
  FakeClock& clock_;
};

class EventLoopTest : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeWaiter waiter{clock};
  EventLoop loop{clock, waiter};
  std::vector<std::string> log;
};

TEST_F(EventLoopTest, NothingToWaitForReturnsAtOnce) {
  loop.RunPending();
  EXPECT_TRUE(waiter.waits.empty());
}

TEST_F(EventLoopTest, PollAndTickTimersFireAtTheirPeriods) {
  loop.SetTimer(100, [&] { log.push_back("poll"); });
  loop.SetTimer(1000, [&] { log.push_back("tick"); });
  while (clock.now < 2000) loop.RunPending();
  // Ten polls in the first second, then poll and tick together at 1000 ms.
  EXPECT_EQ(std::count(log.begin(), log.end(), "poll"), 10);
  EXPECT_EQ(std::count(log.begin(), log.end(), "tick"), 1);
  // At 2000 both timers are due, and the tick runs after the poll.
  EXPECT_EQ(log.back(), "tick");
  for (int w : waiter.waits) EXPECT_LE(w, 100) << "never sleeps past the next timer";
}

TEST_F(EventLoopTest, KilledTimerNoLongerFires) {
  const uint32_t id = loop.SetTimer(100, [&] { log.push_back("poll"); });
  loop.RunPending();
  loop.KillTimer(id);
  loop.RunPending();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventLoopTest, TimerMayKillItselfAndOthersInItsCallback) {
  uint32_t second = 0;
  uint32_t first = loop.SetTimer(100, [&] {
    log.push_back("first");
    // Killing both timers inside the callback stops second from running in this same pass, and the
    // next RunPending has nothing left.
    loop.KillTimer(first);
    loop.KillTimer(second);
  });
  second = loop.SetTimer(100, [&] { log.push_back("second"); });
  loop.RunPending();
  loop.RunPending();
  EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(EventLoopTest, ReadyDeviceRunsItsHandlerBeforeTheNextTick) {
  Waitable device{7};
  loop.SetTimer(100, [&] { log.push_back("poll"); });
  loop.SetReadySource([&] { return &device; }, [&] { log.push_back("ready"); });
  waiter.ready_after_ms = 3;
  loop.RunPending();
  EXPECT_EQ(log, std::vector<std::string>{"ready"});
  EXPECT_EQ(clock.now, 1003);
}

TEST_F(EventLoopTest, MissedTicksAreNotMadeUp) {
  int ticks = 0;
  loop.SetTimer(1000, [&] { ++ticks; });
  clock.now += 5500;  // the thread was busy for five and a half seconds
  loop.RunPending();
  // From 6500 the tick due at 2000 runs once; the next due time is 7000, six whole periods on, so
  // the second call waits 500 ms.
  EXPECT_EQ(ticks, 1);
  loop.RunPending();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(clock.now, 7000) << "the timer keeps its phase: due at whole periods from its start";
}

TEST_F(EventLoopTest, LateRunsDoNotStretchThePeriod) {
  int ticks = 0;
  loop.SetTimer(1000, [&] {
    ++ticks;
    clock.now += 30;  // each callback runs a little late and takes a while
  });
  while (ticks < 10) loop.RunPending();
  // Due times stay at 2000, 3000 and on, so the tenth tick ends at 11000 plus its 30 ms.
  EXPECT_LT(clock.now, 1000 + 10100) << "ten ticks end near ten periods, not ten periods plus the delays";
}

TEST_F(EventLoopTest, IdleWaitEndsOnEventsOnlyAndLeavesTimersForLater) {
  int ticks = 0;
  loop.SetTimer(100, [&] { ++ticks; });
  Waitable device{7};
  loop.SetReadySource([&] { return &device; }, [&] { log.push_back("ready"); });

  loop.WaitForEvents(5000);
  EXPECT_EQ(waiter.waits, std::vector<int>{5000}) << "the timer does not cut it short";
  EXPECT_EQ(ticks, 0);
  loop.RunPending();
  EXPECT_EQ(ticks, 1) << "due once, the missed ticks not made up";

  waiter.ready_after_ms = 7;
  loop.WaitForEvents(5000);
  EXPECT_EQ(log, std::vector<std::string>{"ready"});
}

}  // namespace
