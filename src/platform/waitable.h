#pragma once
// An opaque handle that the event loop can wait on (an open device, a
// socket, a signal). Only platform code looks inside it.
#include <vector>

struct Waitable {
  int fd = -1;
};

// Blocks until a waitable is ready to read, or the time-out passes.
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns true when `w` (may be null) became readable within timeout_ms.
  // A negative timeout never happens: callers always pass a bound.
  virtual bool Wait(const Waitable* w, int timeout_ms) = 0;

  // Several at once: ready[i] tells whether waitables[i] (null entries never
  // are) became readable, or hung up, within timeout_ms; true when any did.
  // This form waits on the single non-null entry with Wait, and with more it
  // looks at each without waiting and then waits on the first: waiters that
  // serve more than one (the real one) override it.
  virtual bool WaitAny(const std::vector<const Waitable*>& waitables, int timeout_ms,
                       std::vector<bool>& ready);
};

// The real one, on poll(2).
class PollWaiter : public Waiter {
 public:
  bool Wait(const Waitable* w, int timeout_ms) override;
  bool WaitAny(const std::vector<const Waitable*>& waitables, int timeout_ms,
               std::vector<bool>& ready) override;
};
