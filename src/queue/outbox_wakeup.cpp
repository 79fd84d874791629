/*
 * Keeps a LISTEN on the outbox channel alive across reconnects and turns notifications into a
 * yes-or-no wake-up. Arm listens once per connection generation and sets fresh_, so the first look
 * after listening anew counts as a wake-up. TakeWakeups drains notifications without blocking.
 * WaitForWakeup repeats Arm and TakeWakeups, then waits on the socket or sleeps until the next
 * connect try, until its deadline.
 */
#include "queue/outbox_wakeup.h"

#include <algorithm>
#include <utility>

#include "console/console.h"
#include "queue/queue_connection.h"
#include "queue/queue_schema.h"

bool OutboxWakeup::Arm() {
  if (!connection_.Connect()) return false;
  // An unchanged generation means LISTEN already ran on this very connection; a reconnect raises
  // it, so LISTEN runs again.
  if (listening_generation_ == connection_.Generation()) return true;
  // The channel is our constant: LISTEN takes no parameter.
  if (!connection_.Execute(std::string("LISTEN ") + kOutboxChannel).Ok()) {
    if (connection_.Connected())
      Console->ReportProblem("queue: cannot listen for queued messages: " + connection_.LastError());
    return false;
  }
  listening_generation_ = connection_.Generation();
  fresh_ = true;
  return true;
}

Waitable OutboxWakeup::ReadySource() const { return connection_.Socket(); }

bool OutboxWakeup::TakeWakeups() {
  bool woken = std::exchange(fresh_, false);
  if (!connection_.Connected() || listening_generation_ != connection_.Generation()) return woken;
  if (!connection_.ReadInput()) return woken;
  while (const auto channel = connection_.NextNotification()) woken = woken || *channel == kOutboxChannel;
  return woken;
}

bool OutboxWakeup::WaitForWakeup(int timeout_ms, Waiter& waiter) {
  const Clock& clock = connection_.clock();
  const int64_t deadline = clock.NowMs() + std::max(timeout_ms, 0);
  for (;;) {
    const bool armed = Arm();
    if (TakeWakeups()) return true;
    const int64_t left = deadline - clock.NowMs();
    if (left <= 0) return false;
    if (armed) {
      const Waitable socket = ReadySource();
      waiter.Wait(&socket, static_cast<int>(left));
    } else {
      // Away: sleep until the next connection try or the deadline.
      const int64_t retry = std::max<int64_t>(connection_.NextTryInMs(), 1);
      waiter.Wait(nullptr, static_cast<int>(std::min(left, retry)));
    }
  }
}
