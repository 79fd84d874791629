#include <poll.h>

#include <chrono>
#include <thread>

#include "platform/waitable.h"

bool Waiter::WaitAny(const std::vector<const Waitable*>& waitables, int timeout_ms,
                     std::vector<bool>& ready) {
  ready.assign(waitables.size(), false);
  size_t first = waitables.size();
  size_t count = 0;
  for (size_t i = 0; i < waitables.size(); ++i) {
    if (waitables[i] == nullptr) continue;
    if (count++ == 0) first = i;
  }
  if (count > 1) {
    bool any = false;
    for (size_t i = 0; i < waitables.size(); ++i)
      if (waitables[i] != nullptr && Wait(waitables[i], 0)) ready[i] = any = true;
    if (any) return true;
  }
  const bool got = Wait(first < waitables.size() ? waitables[first] : nullptr, timeout_ms);
  if (got) ready[first] = true;
  return got;
}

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

bool PollWaiter::WaitAny(const std::vector<const Waitable*>& waitables, int timeout_ms,
                         std::vector<bool>& ready) {
  std::vector<pollfd> fds;
  std::vector<size_t> owner;
  for (size_t i = 0; i < waitables.size(); ++i) {
    if (waitables[i] == nullptr || waitables[i]->fd < 0) continue;
    fds.push_back({waitables[i]->fd, POLLIN, 0});
    owner.push_back(i);
  }
  // One alone keeps the single wait's ways exactly.
  if (fds.size() <= 1) return Waiter::WaitAny(waitables, timeout_ms, ready);

  ready.assign(waitables.size(), false);
  if (timeout_ms < 0) timeout_ms = 0;
  if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return false;
  // With several, a hang-up counts as ready: its owner reads the end and
  // stops offering the waitable, where sleeping would hold up the others.
  bool any = false;
  for (size_t k = 0; k < fds.size(); ++k) {
    if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    ready[owner[k]] = any = true;
  }
  return any;
}
