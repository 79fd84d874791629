#pragma once
// Waits of the readiness checks, on the event loop's clock: the command's
// timers and the port keep running, and tests can skip the time.
#include <cstdint>

class EventLoop;

// Lets pending events run until `ms` have passed on the loop's clock.
void WaitMs(EventLoop& loop, int64_t ms);

// Now on the loop's clock, in milliseconds.
int64_t LoopNowMs(const EventLoop& loop);
