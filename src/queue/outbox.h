#pragma once
// Outbox: the messages waiting to go out, as every gateway and application
// sees them. Enqueue adds a row (and so wakes the listening gateways); a
// gateway claims one row at a time for its device or for any device, sends
// it, and records the outcome. A row whose gateway died while sending turns
// "unknown" after a while and is never sent again by itself.
//
// Each call returns false when the statement could not run (the connection's
// LastError() says why); nothing is half done then.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QueueConnection;

// What one message asks for.
struct OutboxMessage {
  std::vector<std::string> recipients;
  std::string text;
  int parts = 1;                      // 1-255
  bool report = false;                // ask for status reports
  bool keep_log = true;               // a send-log record per number
  std::optional<std::string> device;  // nothing: any gateway may send it
};

// How one recipient fared.
struct RecipientOutcome {
  std::string recipient;
  bool sent = false;
  std::vector<int> references;  // one per part sent
};

// A row as stored.
struct OutboxEntry {
  int64_t id = 0;
  OutboxMessage message;
  std::string state;    // queued, sending, sent, failed or unknown
  int64_t created = 0;  // seconds since the epoch
  std::string claimed_by;
  std::optional<int64_t> claimed_at;  // seconds since the epoch
  int attempts = 0;
  std::vector<RecipientOutcome> outcome;  // empty until recorded
};

// A row is abandoned once it has been "sending" this long.
constexpr int kAbandonedAfterSeconds = 600;

class Outbox {
 public:
  explicit Outbox(QueueConnection& connection) : connection_(connection) {}

  // Adds a queued row; its id lands in `id`.
  bool Enqueue(const OutboxMessage& message, int64_t& id);
  // Takes the oldest queued row for `device` or for any device, skipping
  // rows another gateway is taking at this moment: it becomes "sending",
  // claimed by `claimer` now, one attempt more. `claimed` stays empty when
  // there is none.
  bool Claim(const std::string& device, const std::string& claimer, std::optional<OutboxEntry>& claimed);
  // Stores how a claimed row went, one outcome per recipient in the row's
  // order: "sent" when every recipient was sent, else "failed". False, with
  // the reason in LastError(), when the row is not one that `claimer` holds
  // ("sending", or "unknown" after a long send) or the recipients differ.
  bool RecordOutcome(int64_t id, const std::string& claimer, const std::vector<RecipientOutcome>& outcome);
  // Rows "sending" for more than `seconds` become "unknown"; their ids land
  // in `marked`.
  bool MarkAbandoned(std::vector<int64_t>& marked, int seconds = kAbandonedAfterSeconds);

  // The last `count` rows (to any of `recipients` when given), oldest first.
  bool Last(int count, const std::vector<std::string>& recipients, std::vector<OutboxEntry>& rows);
  // One row by id; `row` stays empty when there is none.
  bool Find(int64_t id, std::optional<OutboxEntry>& row);

 private:
  QueueConnection& connection_;
};

// A name for claimed_by that tells gateways apart: host, process, device.
std::string ClaimerName(const std::string& device);
