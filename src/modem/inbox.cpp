/*
 * Turns batches of listed stored messages into handled ones. Decode sorts each listing entry by
 * kind and collects the received messages, which the assembler joins into whole messages. Take
 * walks the batch in order, giving reports, outgoing and undecodable entries to HandleOther and
 * each whole message to HandleWhole. Both handlers delete from the store only after the reaction
 * or report record succeeded and the arrival hook, when set, agreed. A message that could not be
 * shown, or a report that could not be recorded, sets lost_, which stays set from then on.
 */
#include "modem/inbox.h"

#include "console/console.h"
#include "modem/status_reports.h"
#include "pdu/pdu.h"

struct Inbox::Decoded {
  enum class Kind { kDeliver, kStatusReport, kSubmit, kUndecodable };
  Kind kind = Kind::kUndecodable;
  std::string error;  // why it does not decode
  pdu::StatusReport report;
};

Inbox::Inbox(MessageReaction& reaction, MessageDeleter& store, std::string device_name,
             std::string country_code)
    : reaction_(reaction),
      store_(store),
      device_name_(std::move(device_name)),
      country_code_(std::move(country_code)) {}

// Decodes the batch; the received messages among it go to `delivers`, each
// with its place in the batch as its order.
std::vector<Inbox::Decoded> Inbox::Decode(const std::vector<ListedMessage>& batch,
                                          std::vector<ReceivedMessage>& delivers) const {
  // Each entry starts as undecodable, so an entry skipped below keeps that kind along with its
  // error text.
  std::vector<Decoded> out(batch.size());
  PDU pdu;
  pdu.SetCountryCode(country_code_);
  for (size_t i = 0; i < batch.size(); ++i) {
    Decoded& d = out[i];
    if (!batch[i].damage.empty()) {
      d.error = batch[i].damage;
      continue;
    }
    pdu.SetPDU(batch[i].pdu);
    if (!pdu.DecodePDU()) {
      d.error = pdu.DecodeError();
      continue;
    }
    switch (pdu.MessageType()) {
      case pdu::MessageType::kSubmit:
        d.kind = Decoded::Kind::kSubmit;
        break;
      case pdu::MessageType::kStatusReport:
        d.kind = Decoded::Kind::kStatusReport;
        d.report = pdu.Report();
        break;
      case pdu::MessageType::kDeliver:
        d.kind = Decoded::Kind::kDeliver;
        // The batch place i is stored as the order, which Take uses to put the joined message back
        // into its walk.
        delivers.push_back({batch[i].where,
                            {pdu.MSISDN(), pdu.SMSText(), pdu.TimeStamp(), pdu.SMSC()},
                            pdu.Concatenation(),
                            pdu.TimeStampSeconds(),
                            i});
        break;
    }
  }
  return out;
}

void Inbox::Take(const std::vector<ListedMessage>& batch) {
  std::vector<ReceivedMessage> delivers;
  const std::vector<Decoded> decoded = Decode(batch, delivers);
  const std::vector<WholeMessage> whole = assembler_.Add(delivers);
  // next moves on only while its order equals i, so whole messages are expected in ascending
  // order: with orders 1 and 3 in a batch of four, one is handled after entry 1 and the other
  // after entry 3.
  auto next = whole.begin();
  for (size_t i = 0; i < batch.size(); ++i) {
    // Asked before each entry: a false answer returns at once, leaving that entry and the rest
    // unhandled.
    if (go_on_ && !go_on_()) return;
    if (decoded[i].kind != Decoded::Kind::kDeliver) HandleOther(batch[i], decoded[i]);
    for (; next != whole.end() && next->order == i; ++next) HandleWhole(*next);
  }
}

void Inbox::TakeEarlierParts(const std::vector<ListedMessage>& batch) {
  std::vector<ReceivedMessage> delivers;
  (void)Decode(batch, delivers);
  for (const WholeMessage& message : assembler_.AddEarlierParts(delivers)) HandleWhole(message);
}

void Inbox::HandleStale(std::time_t now) {
  for (const WholeMessage& message : assembler_.TakeStale(static_cast<int64_t>(now))) HandleWhole(message);
}

void Inbox::ReportWaiting() const {
  for (const IncompleteMessage& m : assembler_.Incomplete()) {
    Console->ConsolePrint("SMS " + m.first.index + " is part " + std::to_string(m.sequence) + " of " +
                          std::to_string(m.total) + "; waiting for the rest\n");
  }
}

// A joined message is deleted part by part, all after its one record (or,
// with "dump", its block on the console).
void Inbox::HandleWhole(const WholeMessage& message) {
  const std::string sms = "SMS " + message.stored.front().index;
  switch (reaction_.Apply(message.sms)) {
    case MessageReaction::Outcome::kDone:
      // A hook that refuses keeps every part in the memory, and none is deleted.
      if (hooks_.message && !hooks_.message(message.sms, message.stored)) return;
      for (const StoredAt& where : message.stored) store_.Delete(where);
      return;
    case MessageReaction::Outcome::kNotShown:
      Console->ReportProblem(sms + " stays in the memory: it could not be written to the console");
      lost_ = true;
      return;
    case MessageReaction::Outcome::kKept:
      return;
    // Unlike a message that could not be shown, a message that could not be logged does not mark
    // the read as lost.
    case MessageReaction::Outcome::kNotLogged:
      Console->ConsolePrint(sms + " stays in the memory: its record could not be written to the log\n");
      return;
  }
}

// Only a received message is reacted to; a report is logged, whatever the
// reaction; the others keep their place. A PDU that does not decode leaves
// partial fields behind, so it is neither reacted to nor deleted.
void Inbox::HandleOther(const ListedMessage& listed, const Decoded& decoded) {
  const std::string sms = "SMS " + listed.where.index;
  switch (decoded.kind) {
    case Decoded::Kind::kUndecodable:
      Console->ConsolePrint(sms + " does not decode and stays in the memory: " + decoded.error + "\n");
      break;
    case Decoded::Kind::kSubmit:
      Console->ConsolePrint(sms + " is a stored outgoing message and stays in the memory\n");
      break;
    case Decoded::Kind::kStatusReport:
      // A report is deleted only when its handling succeeded and any report hook agreed; a failed
      // handling marks the read as lost.
      if (HandleStatusReport(decoded.report, device_name_)) {
        if (hooks_.report && !hooks_.report(decoded.report, listed.where)) break;
        store_.Delete(listed.where);
      } else {
        lost_ = true;
      }
      break;
    case Decoded::Kind::kDeliver:
      break;
  }
}
