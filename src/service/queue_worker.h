#pragma once
// QueueWorker: a listener's part in the shared queue. It holds two
// connections: one for the work (claims, outcomes, arrivals) and one that
// only listens for queued rows, whose socket the event loop watches, so a
// queued row wakes an idle listener. Both are made on the listener's turns
// as their back-off allows; while the database is away nothing here waits
// for it, and the modem goes on being served.
//
// Rows are claimed one at a time (for this device or any), after a wake-up,
// after listening started afresh and every poll period, until none is left;
// each is sent as a handed-over request is and its outcome recorded. An
// outcome that could not be recorded is kept (a few) and recorded once the
// database is back. Rows left "sending" by a gateway that died turn
// "unknown" at the periodic sweep.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "modem/operations.h"
#include "modem/run_template.h"
#include "pdu/status_report.h"
#include "platform/waitable.h"
#include "queue/outbox.h"
#include "queue/outbox_wakeup.h"
#include "queue/queue_connection.h"

class EventLoop;
class ServiceOutput;

class QueueWorker {
 public:
  // Sends one request; the outcome of each number tried lands in `outcomes`.
  using Sender = std::function<bool(const SendRequest&, std::vector<NumberOutcome>& outcomes)>;

  // How often rows abandoned by a dead gateway are looked for.
  static constexpr int64_t kSweepMs = 60000;
  // Outcomes kept for the database's return at most.
  static constexpr size_t kMostUnrecorded = 64;

  // `url` as QueueSettings accepted it.
  QueueWorker(const std::string& url, EventLoop& loop, std::string device_name, int poll_seconds,
              ServiceOutput& out);
  ~QueueWorker();
  QueueWorker(const QueueWorker&) = delete;
  QueueWorker& operator=(const QueueWorker&) = delete;

  // Connects and listens as the back-off allows, takes in wake-ups, records
  // kept outcomes and sweeps abandoned rows when due. Call on every turn.
  void Keep();
  // The work connection is up: arrivals can be stored.
  bool Connected() const { return work_.Connected(); }
  // When rows may be waiting: claims one, sends it through `send` and
  // records the outcome. True when a row was claimed.
  bool SendOne(const Sender& send);
  // The next moment Keep() or SendOne() has work without an event: a poll,
  // a sweep, a connection try; now when rows may be waiting.
  int64_t NextDueMs() const;

  // One arrival stored and committed; false while the database is away or
  // the statement failed (said on stderr).
  bool StoreMessage(const ReceivedSms& sms);
  bool StoreReport(const pdu::StatusReport& report);

 private:
  struct Unrecorded {
    int64_t id;
    std::vector<RecipientOutcome> outcome;
  };
  void Record(int64_t id, std::vector<RecipientOutcome> outcome);
  void RecordKept();

  EventLoop& loop_;
  std::string device_name_;
  std::string claimer_;
  int64_t poll_ms_;
  ServiceOutput& out_;
  QueueConnection work_;
  QueueConnection wake_connection_;
  Outbox outbox_{work_};
  OutboxWakeup wakeup_{wake_connection_};
  Waitable wake_socket_;
  uint32_t watch_ = 0;
  bool due_ = true;  // rows may be waiting
  int64_t next_poll_ms_ = 0;
  int64_t next_sweep_ms_ = 0;
  std::deque<Unrecorded> unrecorded_;
};
