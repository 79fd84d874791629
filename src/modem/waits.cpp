/*
 * Waits by running pending events in slices of at most a second until the loop's clock reaches the
 * deadline; zero or less returns at once.
 */
#include "modem/waits.h"

#include <algorithm>

#include "platform/event_loop.h"

void WaitMs(EventLoop& loop, int64_t ms) {
  const int64_t end = LoopNowMs(loop) + ms;
  for (int64_t now = LoopNowMs(loop); now < end; now = LoopNowMs(loop))
    loop.RunPending(static_cast<int>(std::min<int64_t>(end - now, 1000)));
}

int64_t LoopNowMs(const EventLoop& loop) { return loop.clock().NowMs(); }
