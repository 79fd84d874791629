// The listener's message handling on the modem layer as it stands: each
// memory listed or one message read through MessageStore, then every PDU
// decoded, reacted to and deleted in HandleSet.
#include <set>
#include <vector>

#include "console/console_capture.h"
#include "modem/message_store.h"
#include "modem/reactions.h"
#include "pdu/pdu.h"
#include "service/message_handler.h"
#include "service/service_output.h"
#include "store/settings.h"
#include "text/error.h"
#include "text/text.h"

namespace {

// A message that stays in the memory is met again at every poll; its
// reason is told once. The set is bounded: memory never grows with time.
constexpr size_t kMostRemembered = 256;

std::string Place(const std::string& memory, int index) { return memory + " " + std::to_string(index); }

std::string Why(MessageStore::Result result, const MessageStore& store) {
  if (result == MessageStore::Result::kTimeOut) return "no answer";
  return store.ErrorLine().empty() ? "ERROR" : store.ErrorLine();
}

class ModemMessageHandler : public MessageHandler {
 public:
  ModemMessageHandler(clsAT& at, HandlerSettings settings, ServiceOutput& out, std::function<bool()> go_on)
      : store_(at),
        settings_(std::move(settings)),
        reaction_(text::ToLowerAscii(settings_.reaction), settings_.reaction, settings_.device_name),
        out_(out),
        go_on_(std::move(go_on)) {}

  void HandleStored() override {
    for (const std::string& name : text::Split(settings_.memories, ",")) {
      if (!go_on_()) return;
      const std::string memory = text::ToUpperAscii(text::Trim(name));
      std::vector<StoredPdu> messages;
      MessageStore::Result result = store_.Select(memory);
      if (result == MessageStore::Result::kDone) result = store_.List(messages);
      if (result != MessageStore::Result::kDone) {
        out_.Problem("listing the memory " + memory + " failed: " + Why(result, store_));
        continue;
      }
      HandleSet(memory, messages);
    }
  }

  void HandleNotified(const Notification& n) override {
    std::optional<StoredPdu> message;
    MessageStore::Result result = store_.Select(n.memory);
    if (result == MessageStore::Result::kDone) result = store_.Read(n.index, message);
    if (result != MessageStore::Result::kDone) {
      out_.Problem("reading " + Place(n.memory, n.index) + " failed: " + Why(result, store_));
      return;
    }
    if (message) HandleSet(n.memory, {*message});  // else a poll took it first
  }

  void LinkReopened() override { store_.Forget(); }

 private:
  // Where the joined, report-aware handling of a listed set of messages
  // goes in: everything above only finds the messages.
  void HandleSet(const std::string& memory, const std::vector<StoredPdu>& messages) {
    for (const StoredPdu& message : messages) {
      if (!go_on_()) break;
      HandleOne(memory, message);
    }
    reaction_.EndOfMemory();
  }

  void HandleOne(const std::string& memory, const StoredPdu& message) {
    const std::string place = Place(memory, message.index);
    pdu_.SetCountryCode(clsSettings().CountryCode());
    pdu_.SetPDU(message.pdu);
    if (!pdu_.DecodePDU()) {
      TellOnce(memory, message, "SMS " + place + " does not decode and stays in the memory: " + pdu_.DecodeError());
      return;
    }
    if (pdu_.MessageType() == pdu::MessageType::kSubmit) {
      TellOnce(memory, message, "SMS " + place + " is a stored outgoing message and stays in the memory");
      return;
    }
    if (pdu_.MessageType() == pdu::MessageType::kStatusReport) {
      TellOnce(memory, message, "SMS " + place + " is a status report and stays in the memory");
      return;
    }

    const ReceivedSms sms{pdu_.MSISDN(), pdu_.SMSText(), pdu_.TimeStamp(), pdu_.SMSC()};
    bool done = false;
    std::string failure;
    {
      // The reaction's printed block is the event line here.
      ConsoleCapture capture;
      try {
        switch (reaction_.Apply(sms)) {
          case MessageReaction::Outcome::kDone:
            done = true;
            break;
          case MessageReaction::Outcome::kNotShown:
            failure = "it could not be written to the console";
            break;
          case MessageReaction::Outcome::kKept:
            failure = "no reaction took it";
            break;
          case MessageReaction::Outcome::kNotLogged:
            failure = "its record could not be written to the log";
            break;
        }
      } catch (const ObjectError& error) {
        failure = error.Description();
      }
      out_.Problems(capture.Problems());
    }
    if (!done) {
      out_.Problem("SMS " + place + " stays in the memory: " + failure);
      return;
    }
    const MessageStore::Result deleted = store_.Delete(message.index);
    out_.Event("SMS from " + OneLine(sms.msisdn) + " (" + place + "): " + OneLine(sms.text));
    if (deleted != MessageStore::Result::kDone)
      out_.Problem("deleting SMS " + place + " failed (" + Why(deleted, store_) + "): it may be handled again");
  }

  void TellOnce(const std::string& memory, const StoredPdu& message, const std::string& problem) {
    if (told_.size() >= kMostRemembered) told_.clear();
    if (told_.insert(memory + "\n" + std::to_string(message.index) + "\n" + message.pdu).second)
      out_.Problem(problem);
  }

  MessageStore store_;
  HandlerSettings settings_;
  MessageReaction reaction_;
  ServiceOutput& out_;
  std::function<bool()> go_on_;
  PDU pdu_;
  std::set<std::string> told_;
};

}  // namespace

std::unique_ptr<MessageHandler> MakeModemMessageHandler(clsAT& at, HandlerSettings settings,
                                                        ServiceOutput& out, std::function<bool()> go_on) {
  return std::make_unique<ModemMessageHandler>(at, std::move(settings), out, std::move(go_on));
}
