/*
 * Runs a listener's turn at the shared queue. Keep, called on every turn, connects, arms the
 * wake-up listener, records outcomes that were kept while the database was away, and marks
 * abandoned rows when a sweep is due. SendOne then claims one row while due_ is set, sends it
 * through the caller's Sender and records each recipient's outcome. due_ is set by the wake-up
 * watch, by each poll period and by re-arming. It is cleared only when a claim finds no row or
 * fails. NextDueMs tells the loop when to come back without an event.
 */
#include "service/queue_worker.h"

#include <algorithm>

#include "pdu/message_format.h"
#include "platform/event_loop.h"
#include "queue/arrival_store.h"
#include "service/service_output.h"

namespace {

// Puts ";" only between items: {"+1","+2"} gives "+1;+2", and an empty list gives "".
std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ";") + item;
  return joined;
}

// The row's recipients each with its outcome; a recipient the send did not
// try (no number) failed.
std::vector<RecipientOutcome> OutcomeOf(const std::vector<std::string>& recipients,
                                        const std::vector<NumberOutcome>& tried) {
  std::vector<RecipientOutcome> outcome;
  // Walks the tried outcomes in step with the recipients, so it relies on the send trying them in
  // the row's order. A recipient that does not match the next tried number stays failed with no
  // references, and the cursor does not move. Recipients A,B,C with tried A,C gives A and C as
  // tried, and B failed.
  auto next = tried.begin();
  for (const std::string& recipient : recipients) {
    RecipientOutcome o{recipient, false, {}};
    if (next != tried.end() && next->number == recipient) {
      o.sent = next->sent;
      o.references = next->references;
      ++next;
    }
    outcome.push_back(std::move(o));
  }
  return outcome;
}

}  // namespace

QueueWorker::QueueWorker(const std::string& url, EventLoop& loop, std::string device_name, int poll_seconds,
                         ServiceOutput& out)
    : loop_(loop),
      device_name_(std::move(device_name)),
      claimer_(ClaimerName(device_name_)),
      poll_ms_(int64_t{poll_seconds} * 1000),
      out_(out),
      work_(url, loop.clock()),
      wake_connection_(url, loop.clock()) {
  // The first callback gives the socket to watch, or none while the listening connection is down
  // (fd below 0). The second callback only ever sets due_.
  watch_ = loop_.AddWatch(
      [this]() -> const Waitable* {
        wake_socket_ = wakeup_.ReadySource();
        return wake_socket_.fd >= 0 ? &wake_socket_ : nullptr;
      },
      [this] { due_ = wakeup_.TakeWakeups() || due_; });
  // due_ already starts true, so the first poll is a full period away. The sweep is due at once,
  // on the first turn with a connection.
  const int64_t now = loop_.clock().NowMs();
  next_poll_ms_ = now + poll_ms_;
  next_sweep_ms_ = now;
}

// Removes the watch before the object goes, so the loop can no longer call lambdas that capture
// this.
QueueWorker::~QueueWorker() { loop_.RemoveWatch(watch_); }

void QueueWorker::Keep() {
  const int64_t now = loop_.clock().NowMs();
  if (now >= next_poll_ms_) {
    due_ = true;
    // The next poll is counted from now rather than from the missed due time, so a late turn sets
    // due_ only once.
    next_poll_ms_ = now + poll_ms_;
  }
  // Listening afresh counts as a wake-up: what was queued meanwhile
  // notified no one.
  if (wakeup_.Arm() && wakeup_.TakeWakeups()) due_ = true;
  if (!work_.Connect()) return;
  // RecordKept may drop the connection again, which is why the sweep below checks it once more.
  // The sweep time moves before the sweep runs, so a failed sweep waits the full 60 s.
  RecordKept();
  if (now >= next_sweep_ms_ && work_.Connected()) {
    next_sweep_ms_ = now + kSweepMs;
    std::vector<int64_t> marked;
    if (!outbox_.MarkAbandoned(marked)) {
      out_.Problem("queue: cannot look for abandoned messages: " + work_.LastError());
    }
    for (int64_t id : marked)
      out_.Event("Queued message " + std::to_string(id) + " was left sending by its gateway: unknown");
  }
}

bool QueueWorker::SendOne(const Sender& send) {
  if (!due_ || !work_.Connected()) return false;
  std::optional<OutboxEntry> row;
  if (!outbox_.Claim(device_name_, claimer_, row)) {
    // Clearing due_ means the next poll period or wake-up retries, not every turn. When the
    // failure cost the connection, no problem line is printed here.
    due_ = false;  // the poll tries again
    if (work_.Connected()) out_.Problem("queue: cannot claim a queued message: " + work_.LastError());
    return false;
  }
  if (!row) {
    due_ = false;
    return false;
  }
  const OutboxMessage& m = row->message;
  SendRequest request{Joined(m.recipients), m.text, ChooseMsgFormat(m.text), device_name_, m.keep_log};
  request.parts = m.parts;
  request.status_report = m.report;
  std::vector<NumberOutcome> tried;
  // The outcome is recorded whether or not the send succeeded. True means a row was claimed, not
  // that it was sent.
  const bool ok = send(request, tried);
  out_.Event("Queued message " + std::to_string(row->id) + " to " + OneLine(request.numbers) +
             (ok ? ": sent" : ": failed"));
  Record(row->id, OutcomeOf(m.recipients, tried));
  return true;
}

void QueueWorker::Record(int64_t id, std::vector<RecipientOutcome> outcome) {
  if (outbox_.RecordOutcome(id, claimer_, outcome)) return;
  const std::string why = work_.LastError();
  // A failure while still connected is dropped after a problem line. Only a failure that came with
  // a lost connection is kept, 64 at most, and any past that is lost.
  if (work_.Connected()) {
    // Not a connection's fault: trying again would fail the same way.
    out_.Problem("queue: the outcome of message " + std::to_string(id) + " cannot be recorded: " + why);
    return;
  }
  if (unrecorded_.size() >= kMostUnrecorded) {
    out_.Problem("queue: the outcome of message " + std::to_string(id) +
                 " is lost; the row turns unknown in time");
    return;
  }
  unrecorded_.push_back({id, std::move(outcome)});
}

void QueueWorker::RecordKept() {
  while (!unrecorded_.empty() && work_.Connected()) {
    // Pops before recording, so a failure that loses the connection puts the entry back at the
    // tail and ends the loop.
    Unrecorded first = std::move(unrecorded_.front());
    unrecorded_.pop_front();
    Record(first.id, std::move(first.outcome));
  }
}

int64_t QueueWorker::NextDueMs() const {
  const int64_t now = loop_.clock().NowMs();
  int64_t next = std::min(next_poll_ms_, next_sweep_ms_);
  // While disconnected, due_ is ignored because SendOne cannot work. Example: a poll in 40 s, a
  // sweep in 10 s, a wake retry in 5 s and due_ false give now+5 s.
  if (!work_.Connected()) return std::min(next, now + work_.NextTryInMs());
  if (!wake_connection_.Connected()) next = std::min(next, now + wake_connection_.NextTryInMs());
  return due_ ? now : next;
}

bool QueueWorker::StoreMessage(const ReceivedSms& sms) {
  // Returns false with no problem line while disconnected; the new row's id is not used.
  if (!work_.Connected()) return false;
  int64_t id = 0;
  if (ArrivalStore(work_).StoreMessage({device_name_, sms.msisdn, sms.text, sms.time_stamp, sms.smsc}, id))
    return true;
  out_.Problem("queue: cannot store a received message: " + work_.LastError());
  return false;
}

bool QueueWorker::StoreReport(const pdu::StatusReport& report) {
  if (!work_.Connected()) return false;
  int64_t id = 0;
  const StatusReport row{device_name_,
                         report.recipient.value,
                         report.message_reference,
                         report.status,
                         std::string(pdu::StatusReason(report.status)),
                         report.service_centre_time,
                         report.discharge_time};
  if (ArrivalStore(work_).StoreReport(row, id)) return true;
  out_.Problem("queue: cannot store a status report: " + work_.LastError());
  return false;
}
