#include "serial/port_timers.h"

#include "platform/event_loop.h"
#include "serial/comm_port.h"
#include "serial/receive_buffer.h"

PortTimers::PortTimers(EventLoop& loop) : loop_(loop) {
  poll_timer_id_ = loop_.SetTimer(100, PollTimerProc);
  tick_timer_id_ = loop_.SetTimer(1000, TickTimerProc);
  // A port that has data is polled at once, not at the next tick.
  loop_.SetReadySource(CommPortWaitable, PollTimerProc);
}

PortTimers::~PortTimers() {
  loop_.ClearReadySource();
  loop_.KillTimer(tick_timer_id_);
  loop_.KillTimer(poll_timer_id_);
}
