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
#include <functional>
#include <string>
#include <vector>

#include "modem/message_assembler.h"
#include "modem/reactions.h"
#include "pdu/status_report.h"

// One stored message as hex text, service-centre field first.
struct ListedMessage {
  StoredAt where;
  std::string pdu;
  std::string damage;  // why the line cannot be the message listed ("" when it can)
};

// Where the handled messages are deleted.
class MessageDeleter {
 public:
  virtual ~MessageDeleter() = default;
  // A message that cannot be deleted stays, and is found again next time.
  virtual void Delete(const StoredAt& where) = 0;
};

// Called for each message or report handled, after its reaction and before
// its deletion; false keeps it in the memory (it is found again later). The
// shared queue stores what arrived here, so it is on record before the modem
// forgets it.
// `parts` are the places of every part of the message, the first part first.
struct ArrivalHooks {
  std::function<bool(const ReceivedSms&, const std::vector<StoredAt>& parts)> message;
  std::function<bool(const pdu::StatusReport&, const StoredAt& where)> report;
};

class Inbox {
 public:
  Inbox(MessageReaction& reaction, MessageDeleter& store, std::string device_name, std::string country_code);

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
  void SetArrivalHooks(ArrivalHooks hooks) { hooks_ = std::move(hooks); }
  // Asked before each message of a batch: false leaves the rest of the batch
  // untouched in the memory (a stop signal).
  void SetGoOn(std::function<bool()> go_on) { go_on_ = std::move(go_on); }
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
  MessageDeleter& store_;
  std::string device_name_;
  std::string country_code_;
  MessageAssembler assembler_;
  bool lost_ = false;
  ArrivalHooks hooks_;
  std::function<bool()> go_on_;
};
