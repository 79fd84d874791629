// ReadSMS and the actions read and readall: each memory is selected, its
// messages listed and handed to the inbox, which reacts to them (joining
// the parts of long messages) and deletes what it handled.
#include <ctime>
#include <string>
#include <vector>

#include "console/console.h"
#include "modem/at.h"
#include "modem/country_code.h"
#include "modem/inbox.h"
#include "modem/listing.h"
#include "modem/operations.h"
#include "modem/reactions.h"
#include "serial/receive_buffer.h"
#include "text/error.h"
#include "text/text.h"

namespace {

constexpr int16_t kSelectSeconds = 5;
constexpr int16_t kListSeconds = 60;  // a full memory takes a while to list
constexpr int16_t kDeleteSeconds = 10;
// Raised when a header line has no PDU line after it.
constexpr uint32_t kNoPduLine = 9;

// The modem's message memories as a read uses them: one selected at a time;
// a message stored in another one is deleted after selecting that.
class SelectedMemory : public MessageDeleter {
 public:
  explicit SelectedMemory(clsAT& at) : at_(at) {}

  // AT+CPMS: the answer of SendATCommand.
  int16_t Select(const std::string& memory) {
    at_.SetTimeLimit(kSelectSeconds);
    at_.SetAT("AT+CPMS=\"" + memory + "\"");
    at_.SetWaitFor("OK");
    const int16_t answer = at_.SendATCommand();
    selected_ = answer == 0 ? memory : "";
    return answer;
  }

  // A message that stays is listed again next time.
  void Delete(const StoredAt& where) override {
    if (where.memory != selected_ && Select(where.memory) != 0) {
      Console->ReportProblem("SMS " + where.index + " was read but stays in the memory: " + at_.FailureReason());
      return;
    }
    at_.SetTimeLimit(kDeleteSeconds);
    at_.SetAT("AT+CMGD=" + where.index);
    at_.SetWaitFor("OK");
    if (at_.SendATCommand() != 0)
      Console->ReportProblem("SMS " + where.index + " was read but stays in the memory: " + at_.FailureReason());
  }

 private:
  clsAT& at_;
  std::string selected_;
};

}  // namespace

bool clsAT::ReadSMS(bool ReadAll) {
  bool result = false;
  MessageReaction reaction(reaction_, reaction_text_, device_name_);
  SelectedMemory memories(*this);
  Inbox inbox(reaction, memories, device_name_, StoredCountryCode());
  // AT+CMGL: the answer of SendATCommand.
  const auto list = [this](const char* status) {
    time_limit_ = kListSeconds;
    at_ = std::string("AT+CMGL=") + status;
    wait_for_ = "OK";
    return SendATCommand();
  };
  try {
    for (const std::string& name : text::Split(mem_type_, ",")) {
      const std::string memory = text::ToUpperAscii(name);
      int16_t answer = memories.Select(memory);
      if (answer != 0) {
        Console->ReportProblem("cannot select the message memory " + name + ": " + FailureReason());
        WriteStatus("InStatus", answer == -2 ? "TimeOut: Memory Location" : "TimeOut: Memory Failure");
        result = false;
        continue;
      }

      answer = list(ReadAll ? "4" : "0");
      if (answer != 0) {
        Console->ReportProblem("cannot list the messages in " + name + ": " + FailureReason());
        WriteStatus("InStatus", answer == -2 ? "TimeOut" : "Buffer: " + ReplyText());
        result = false;
        continue;
      }
      bool whole;
      inbox.Take(ListedIn(RxBuffer, memory, whole));
      if (!whole) throw ObjectError(kNoPduLine, "clsAT", "Header without a PDU line");
      // The listing marked the new messages read: the earlier parts of a
      // long message whose last part is new are among the read ones.
      if (!ReadAll && inbox.AwaitsParts() && list("1") == 0) {
        inbox.TakeEarlierParts(ListedIn(RxBuffer, memory, whole));
      }

      reaction.EndOfMemory();
      WriteStatus("InStatus", "OK");
      result = true;
    }
    inbox.HandleStale(std::time(nullptr));
    reaction.EndOfMemory();
    inbox.ReportWaiting();
  } catch (const ObjectError&) {
    // The reading ends here for every memory left; the records already
    // logged keep the layout of a finished memory.
    reaction.EndOfMemory();
  }
  records_lost_ = records_lost_ || reaction.RecordsLost() || inbox.Lost();
  return result;
}

// A record that could not be written, or a message that could not be shown
// (said on stderr), fails the action without changing the words of its last
// line.
bool ReadMessages(clsAT& at, const std::string& reaction, const std::string& memories, bool read_all) {
  at.SetReaction(reaction);
  at.SetMemType(memories);
  const bool done = at.ReadSMS(read_all);
  const std::string words = done ? "Read New SMS: Completed\n" : "Read New SMS: Error\n";
  Console->ConsolePrint(read_all ? words : "\n" + words);
  return done && !at.RecordsLost();
}
