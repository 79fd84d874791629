#pragma once
// OutboxWakeup: tells a gateway that a row was queued, through LISTEN on the
// channel the outbox notifies. Give it a connection of its own: then its
// socket turns readable only for notifications, and an event loop can poll
// it beside the modem's port:
//
//   QueueConnection wake_connection(settings.Url(), clock);
//   OutboxWakeup wakeup(wake_connection);
//   wakeup.Arm();                        // on every turn: (re)listens if needed
//   poll wakeup.ReadySource() ...;       // readable: call TakeWakeups()
//   if (wakeup.TakeWakeups()) claim rows until none is left;
//
// Notifications sent while not listening are lost, so listening afresh
// (first start, after a reconnect) counts as a wake-up: the caller looks at
// the outbox once then. Periodic claims (/poll=) stay the safety net.
#include <cstdint>

#include "platform/waitable.h"

class QueueConnection;

class OutboxWakeup {
 public:
  explicit OutboxWakeup(QueueConnection& connection) : connection_(connection) {}

  // Connects (as the connection's back-off allows) and listens. True when
  // listening.
  bool Arm();
  // The socket to poll (fd -1 while not connected).
  Waitable ReadySource() const;
  // Takes in what arrived, without blocking. True when a row was queued
  // since the last call, or listening started afresh. A broken connection
  // is closed (Arm() reconnects) and gives false.
  bool TakeWakeups();
  // Blocks until a wake-up or `timeout_ms` has passed; true for a wake-up.
  // Returns at once when one is already pending. While the database is away
  // it keeps trying to reconnect within the time.
  bool WaitForWakeup(int timeout_ms, Waiter& waiter);

 private:
  QueueConnection& connection_;
  uint64_t listening_generation_ = 0;  // the connection on which LISTEN ran; 0: none
  bool fresh_ = false;                 // listening started since the last TakeWakeups()
};
