#pragma once
// MessageAssembler: joins the parts of a concatenated message (the same
// sender, reference and total) into the one message the sender wrote, before
// anything reacts to it. Messages come in batches, each in the order the
// messages are stored: a listing of a memory, or one message just arrived.
// Parts whose message is not complete yet are held for the batches to come.
// No I/O: it only says what is now whole.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "modem/run_template.h"
#include "pdu/user_data_header.h"

// Where a message is stored: its memory ("SM") and index there ("3").
struct StoredAt {
  std::string memory;
  std::string index;
  auto operator<=>(const StoredAt&) const = default;
};

// One received SMS-DELIVER as decoded.
struct ReceivedMessage {
  StoredAt where;
  ReceivedSms sms;
  std::optional<pdu::Concatenation> part;  // none: a message of its own
  std::optional<int64_t> stamp_seconds;    // the centre's time stamp, seconds since 1970 UTC
  size_t order = 0;                        // the caller's position for it in its batch
};

// One message to react to once.
struct WholeMessage {
  // A joined message has the parts' texts in sequence order and the sender,
  // time stamp and centre of its earliest part.
  ReceivedSms sms;
  std::vector<StoredAt> stored;  // every part, in the order they came
  // The order of its first part in the batch that made it whole.
  size_t order = 0;
};

// A message held for parts still missing, named by the first of its parts
// that came.
struct IncompleteMessage {
  StoredAt first;
  uint8_t sequence = 0;  // that part's place
  uint8_t total = 0;
};

class MessageAssembler {
 public:
  // A held message waits this long after its newest part was stamped.
  static constexpr int64_t kWaitSeconds = 3600;

  // Takes a batch; returns what it makes whole, by order: each message that
  // is no part (or the only part of its message), and each message whose
  // parts are all there now. A part already held is passed over.
  std::vector<WholeMessage> Add(const std::vector<ReceivedMessage>& batch);
  // True when the last Add held a part whose message is not complete.
  bool AddHeldParts() const { return last_add_held_; }
  // Takes only the parts that fill a gap of a held message (earlier parts
  // found among messages already read); the rest of the batch is left
  // alone. Returns the messages this makes whole.
  std::vector<WholeMessage> AddEarlierParts(const std::vector<ReceivedMessage>& batch);
  // The held messages whose newest part was stamped more than kWaitSeconds
  // before `now` (or that bear no valid stamp): each of their parts as a
  // message of its own, in the order they came. They are held no longer.
  std::vector<WholeMessage> TakeStale(int64_t now);
  // The messages still held, in the order their first parts came.
  std::vector<IncompleteMessage> Incomplete() const;

 private:
  struct Held {
    ReceivedMessage message;
    uint64_t arrival = 0;
    uint64_t batch = 0;
  };
  struct Group {
    std::string key;
    std::vector<std::optional<Held>> slots;  // by sequence - 1
    size_t count = 0;
  };
  using GroupId = uint64_t;

  static std::string KeyOf(const ReceivedMessage& m);
  void Put(GroupId id, const ReceivedMessage& m);
  // Joins the group, removes it and returns the message.
  WholeMessage Release(GroupId id);
  void Forget(GroupId id);
  std::vector<WholeMessage> ReleaseComplete(const std::vector<GroupId>& touched);

  std::map<GroupId, Group> groups_;  // ordered by creation
  std::unordered_map<std::string, std::vector<GroupId>> by_key_;
  std::set<StoredAt> held_;
  GroupId next_id_ = 0;
  uint64_t arrivals_ = 0;
  uint64_t batch_ = 0;
  bool last_add_held_ = false;
};
