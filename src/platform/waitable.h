#pragma once
// An opaque handle that the event loop can wait on (an open device). Only
// platform code looks inside it.

struct Waitable {
  int fd = -1;
};

// Blocks until the waitable is ready to read, or the time-out passes.
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns true when `w` (may be null) became readable within timeout_ms.
  // A negative timeout never happens: callers always pass a bound.
  virtual bool Wait(const Waitable* w, int timeout_ms) = 0;
};

// The real one, on poll(2).
class PollWaiter : public Waiter {
 public:
  bool Wait(const Waitable* w, int timeout_ms) override;
};
