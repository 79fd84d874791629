// The listener's message handling on the modem layer: each memory listed or
// one message read through MessageStore, then the set handed to the inbox,
// as a read does.
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "console/console_capture.h"
#include "modem/country_code.h"
#include "modem/inbox.h"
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
        go_on_(std::move(go_on)) {
    inbox_.SetGoOn(go_on_);
    inbox_.SetArrivalHooks({[this](const ReceivedSms& sms, const std::vector<StoredAt>& parts) {
                              return Handled(sms, parts);
                            },
                            [this](const pdu::StatusReport& report, const StoredAt& where) {
                              return Reported(report, where);
                            }});
  }

  void HandleStored() override {
    for (const std::string& name : text::Split(settings_.memories, ",")) {
      if (!go_on_()) return;
      const std::string memory = text::ToUpperAscii(text::Trim(name));
      std::vector<ListedMessage> messages;
      MessageStore::Result result = store_.Select(memory);
      if (result == MessageStore::Result::kDone) result = store_.List(messages);
      if (result != MessageStore::Result::kDone) {
        out_.Problem("listing the memory " + memory + " failed: " + Why(result, store_));
        continue;
      }
      HandleSet(messages);
    }
  }

  void HandleNotified(const Notification& n) override {
    std::optional<ListedMessage> message;
    MessageStore::Result result = store_.Select(n.memory);
    if (result == MessageStore::Result::kDone) result = store_.Read(n.index, message);
    if (result != MessageStore::Result::kDone) {
      out_.Problem("reading " + Place(n.memory, n.index) + " failed: " + Why(result, store_));
      return;
    }
    if (message) HandleSet({*message});  // else a poll took it first
  }

  void LinkReopened() override { store_.Forget(); }

  bool HasUnstored() const override { return !unstored_.empty(); }

  void StoreUnstored() override {
    while (!unstored_.empty() && go_on_()) {
      const Unstored& first = unstored_.front();
      const bool stored = first.sms ? settings_.hooks.message(*first.sms, first.places)
                                    : settings_.hooks.report(*first.report, first.places.front());
      if (!stored) return;
      for (const StoredAt& where : first.places) deleter_.Delete(where);
      unstored_.pop_front();
    }
  }

 private:
  // Each set goes to the inbox, which joins the parts of long messages,
  // logs and deletes status reports, and reacts to the rest; the reaction's
  // printed block gives way to one event line per message.
  void HandleSet(const std::vector<ListedMessage>& messages) {
    std::vector<ListedMessage> batch;
    for (const ListedMessage& listed : messages) {
      if (!go_on_()) break;
      if (IsUnstored(listed)) continue;  // handled already; it waits for the database
      if (pdus_.size() >= kMostPlaces) pdus_.clear();
      pdus_[listed.where] = listed.pdu;
      batch.push_back(listed);
    }
    ConsoleCapture capture;
    try {
      inbox_.Take(batch);
      inbox_.HandleStale(std::time(nullptr));
    } catch (const ObjectError& error) {
      out_.Problem(error.Description());
    }
    reaction_.EndOfMemory();
    out_.Problems(capture.Problems());
    // The inbox's own notes (does not decode, waiting for the rest, stays):
    // each told once, as a poll meets them again and again.
    for (const std::string& line : text::Split(capture.Output(), "\n")) {
      if (line.rfind("SMS ", 0) != 0) continue;
      if (told_.size() >= kMostRemembered) told_.clear();
      if (told_.insert(line).second) out_.Problem(line);
    }
  }

  bool Handled(const ReceivedSms& sms, const std::vector<StoredAt>& parts) {
    const StoredAt& where = parts.front();
    out_.Event("SMS from " + OneLine(sms.msisdn) + " (" + where.memory + " " + where.index + "): " + OneLine(sms.text));
    if (!settings_.hooks.message || settings_.hooks.message(sms, parts)) return true;
    KeepUnstored({sms, std::nullopt, parts, {}});
    return false;
  }

  bool Reported(const pdu::StatusReport& report, const StoredAt& where) {
    const std::string status(pdu::StatusClassName(pdu::ClassOfStatus(report.status)));
    out_.Event("Report on " + OneLine(report.recipient.value) + " ref " + std::to_string(report.message_reference) +
               " (" + where.memory + " " + where.index + "): " + status);
    if (!settings_.hooks.report || settings_.hooks.report(report, where)) return true;
    KeepUnstored({std::nullopt, report, {where}, {}});
    return false;
  }

  // A message handled but not stored: it stays in the modem, and is known
  // by its places and PDUs, so a message that later takes one of those
  // places is not mistaken for it.
  struct Unstored {
    std::optional<ReceivedSms> sms;
    std::optional<pdu::StatusReport> report;
    std::vector<StoredAt> places;
    std::vector<std::string> pdus;
  };

  void KeepUnstored(Unstored arrival) {
    const std::string place = arrival.places.front().memory + " " + arrival.places.front().index;
    if (unstored_.size() >= kMostUnstored) {
      out_.Problem("queue: SMS " + place + " stays in the modem unstored; it will be handled again");
      return;
    }
    for (const StoredAt& where : arrival.places) {
      const auto known = pdus_.find(where);
      arrival.pdus.push_back(known == pdus_.end() ? "" : known->second);
    }
    unstored_.push_back(std::move(arrival));
    out_.Problem("queue: SMS " + place + " stays in the modem until the database stores it");
  }

  bool IsUnstored(const ListedMessage& listed) const {
    for (const Unstored& arrival : unstored_) {
      for (size_t i = 0; i < arrival.places.size(); ++i) {
        if (arrival.places[i] == listed.where && arrival.pdus[i] == listed.pdu) return true;
      }
    }
    return false;
  }

  // The inbox deletes through the listener's memories.
  class Deleter : public MessageDeleter {
   public:
    Deleter(MessageStore& store, ServiceOutput& out) : store_(store), out_(out) {}
    void Delete(const StoredAt& where) override {
      MessageStore::Result result = store_.Select(where.memory);
      if (result == MessageStore::Result::kDone) result = store_.Delete(std::stoi(where.index));
      if (result != MessageStore::Result::kDone)
        out_.Problem("deleting SMS " + where.memory + " " + where.index + " failed (" + Why(result, store_) +
                     "): it may be handled again");
    }

   private:
    MessageStore& store_;
    ServiceOutput& out_;
  };

  MessageStore store_;
  HandlerSettings settings_;
  MessageReaction reaction_;
  ServiceOutput& out_;
  std::function<bool()> go_on_;
  Deleter deleter_{store_, out_};
  Inbox inbox_{reaction_, deleter_, settings_.device_name, StoredCountryCode()};
  std::set<std::string> told_;
  // The PDU at each place handed to the inbox lately: what an unstored
  // arrival is known by. Bounded like the rest.
  static constexpr size_t kMostPlaces = 1024;
  std::map<StoredAt, std::string> pdus_;
  std::deque<Unstored> unstored_;
};

}  // namespace

std::unique_ptr<MessageHandler> MakeModemMessageHandler(clsAT& at, HandlerSettings settings,
                                                        ServiceOutput& out, std::function<bool()> go_on) {
  return std::make_unique<ModemMessageHandler>(at, std::move(settings), out, std::move(go_on));
}
