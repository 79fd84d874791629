#pragma once
// Time as the event loop and the waits see it. The loop takes a clock from
// outside so timer logic can be tested without sleeping.
#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale: never jumps, not even at midnight.
  virtual int64_t NowMs() const = 0;
};

class SteadyClock : public Clock {
 public:
  int64_t NowMs() const override;
};
