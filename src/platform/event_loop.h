#pragma once
// The single-threaded event loop: periodic timers (the SetTimer/KillTimer
// pair), waitables whose readiness is an event (the port, sockets, a
// signal), and the call that lets pending events run. Callbacks run only
// inside RunPending(), never anywhere else.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/waitable.h"

class EventLoop {
 public:
  using Callback = std::function<void()>;

  EventLoop(const Clock& clock, Waiter& waiter) : clock_(clock), waiter_(waiter) {}

  // A timer that fires every period_ms from now on. Returns its identifier
  // (never 0).
  uint32_t SetTimer(int period_ms, Callback callback);
  void KillTimer(uint32_t id);

  // While source() gives a waitable, its readiness is an event too: when it
  // becomes readable, on_ready runs at once instead of at the next tick.
  void SetReadySource(std::function<const Waitable*()> source, Callback on_ready);
  void ClearReadySource();

  // More waitables beside the ready source: while source() gives one, its
  // readiness (or hang-up) runs on_ready. Returns an identifier (never 0).
  uint32_t AddWatch(std::function<const Waitable*()> source, Callback on_ready);
  void RemoveWatch(uint32_t id);

  // Blocks until the next timer is due or a waitable is readable, runs what
  // is due, and returns. Never spins; returns at once when there is
  // nothing at all to wait for. `max_wait_ms` bounds the block.
  void RunPending(int max_wait_ms = 1000);

  // An idle wait that only events end: blocks until a waitable is ready or
  // max_wait_ms passes, and runs the ready callbacks. Timers neither end it
  // nor run; the next RunPending runs those that came due, once each, and
  // they keep their phase. A long wait costs no wake-ups but its own.
  void WaitForEvents(int max_wait_ms);

  const Clock& clock() const { return clock_; }

 private:
  struct Timer {
    uint32_t id;
    int period_ms;
    int64_t due_ms;
    Callback callback;
  };

  // Waits up to wait_ms on every waitable and runs the callbacks of those
  // that became ready; false when there was none to wait on.
  bool WaitAndRunReady(int64_t wait_ms, bool without_waitables_too);

  const Clock& clock_;
  Waiter& waiter_;
  struct Watch {
    uint32_t id;
    std::function<const Waitable*()> source;
    Callback on_ready;
  };

  std::vector<Timer> timers_;
  std::vector<Watch> watches_;
  uint32_t next_watch_id_ = 1;
  uint32_t next_id_ = 1;
  std::function<const Waitable*()> source_;
  Callback on_ready_;
};
