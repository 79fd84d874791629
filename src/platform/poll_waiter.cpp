#include <poll.h>

#include <chrono>
#include <thread>

#include "platform/waitable.h"

bool PollWaiter::Wait(const Waitable* w, int timeout_ms) {
  if (timeout_ms < 0) timeout_ms = 0;
  if (w == nullptr || w->fd < 0) {
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return false;
  }
  pollfd p{w->fd, POLLIN, 0};
  const int n = ::poll(&p, 1, timeout_ms);
  if (n > 0 && (p.revents & POLLIN)) return true;
  // A hung-up device stays "ready" for ever; waiting out the time-out instead
  // keeps the loop from spinning while the timers still run.
  if (n > 0 && timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
  return false;
}
