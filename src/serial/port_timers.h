#pragma once
// The timers of one command: the 100 ms poll of CommPort, with the port's
// receive event beside it, and the one-second tick. Started on construction,
// killed on destruction (tick first, then poll).
#include <cstdint>

class EventLoop;

class PortTimers {
 public:
  explicit PortTimers(EventLoop& loop);
  ~PortTimers();
  PortTimers(const PortTimers&) = delete;
  PortTimers& operator=(const PortTimers&) = delete;

 private:
  EventLoop& loop_;
  uint32_t poll_timer_id_ = 0;
  uint32_t tick_timer_id_ = 0;
};
