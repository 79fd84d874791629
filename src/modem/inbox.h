#pragma once
// Inbox: what a read does with the messages it finds stored, however they
// were found (a listing of a memory, or one message read as it arrived).
// Each is decoded; the parts of a long message are joined and reacted to
// once, as one message; a status report is printed and logged; what was
// handled is deleted, each message only once its record is on disk. A
// message that does not decode, and a stored outgoing one, stay with a line
// that says so.
//
//   Inbox inbox(reaction, store, device_name, country_code);
//   inbox.Take(listing);                  // as often as there are batches
//   inbox.HandleStale(std::time(nullptr));
//   inbox.ReportWaiting();
#include <ctime>
#include <string>
#include <vector>

#include "modem/message_assembler.h"
#include "modem/reactions.h"

// One stored message as hex text, service-centre field first.
struct ListedMessage {
  StoredAt where;
  std::string pdu;
  std::string damage;  // why the line cannot be the message listed ("" when it can)
};

// Where the handled messages are deleted.
class MessageStore {
 public:
  virtual ~MessageStore() = default;
  // A message that cannot be deleted stays, and is found again next time.
  virtual void Delete(const StoredAt& where) = 0;
};

class Inbox {
 public:
  Inbox(MessageReaction& reaction, MessageStore& store, std::string device_name, std::string country_code);

  // Handles a batch in its order; a joined message takes the place of its
  // first part in the batch. Parts of a message not complete yet stay in the
  // memory, untouched, and are held for the batches to come. Raises
  // ObjectError when the run reaction cannot start its program; what is
  // left of the batch is not handled.
  void Take(const std::vector<ListedMessage>& batch);
  // True when the last Take held a part of a message not complete: a read of
  // the unread messages then looks among the read ones too.
  bool AwaitsParts() const { return assembler_.AddHeldParts(); }
  // Of a batch of messages already read, takes only the parts that complete
  // held messages (their earlier parts); everything else stays as it is.
  void TakeEarlierParts(const std::vector<ListedMessage>& batch);
  // Held messages whose newest part was stamped more than an hour before
  // `now` are handled part by part, each part as a message of its own, so a
  // part that never comes does not hold the others for ever.
  void HandleStale(std::time_t now);
  // One line for each message still held: "SMS <index> is part <k> of <n>;
  // waiting for the rest", naming the first of its parts that came.
  void ReportWaiting() const;
  // True when a message stayed because its block or a report's record could
  // not be written (stderr said which): the read failed.
  bool Lost() const { return lost_; }

 private:
  struct Decoded;
  std::vector<Decoded> Decode(const std::vector<ListedMessage>& batch,
                              std::vector<ReceivedMessage>& delivers) const;
  void HandleWhole(const WholeMessage& message);
  void HandleOther(const ListedMessage& listed, const Decoded& decoded);

  MessageReaction& reaction_;
  MessageStore& store_;
  std::string device_name_;
  std::string country_code_;
  MessageAssembler assembler_;
  bool lost_ = false;
};
