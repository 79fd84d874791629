// ReadSMS and the actions read and readall: each memory is selected, its
// messages listed and handed to the inbox, which reacts to them (joining
// the parts of long messages) and deletes what it handled.
#include <ctime>
#include <string>
#include <vector>

#include "console/console.h"
#include "modem/at.h"
#include "modem/inbox.h"
#include "modem/operations.h"
#include "modem/reactions.h"
#include "serial/receive_buffer.h"
#include "store/settings.h"
#include "text/error.h"
#include "text/text.h"

namespace {

constexpr int16_t kSelectSeconds = 5;
constexpr int16_t kListSeconds = 60;  // a full memory takes a while to list
constexpr int16_t kDeleteSeconds = 10;
// Raised when a header line has no PDU line after it.
constexpr uint32_t kNoPduLine = 9;

// The index of a "+CMGL" header: the text after its first space up to the
// next comma ("+CMGL: 3,1,,25" gives 3), or to the end without a comma.
std::string MessageIndex(const std::string& header, size_t space) {
  const size_t comma = header.find(',', space + 1);
  return header.substr(space + 1, comma == std::string::npos ? std::string::npos : comma - space - 1);
}

// The messages of a listing: each "+CMGL" header with the PDU line after
// it, taken together, so a PDU line is never read as a header. `whole` is
// false when the last header has no PDU line.
std::vector<ListedMessage> ListedIn(const std::string& reply, const std::string& memory, bool& whole) {
  std::vector<ListedMessage> listed;
  whole = true;
  const std::vector<std::string> lines = text::Split(reply, "\r\n");
  for (size_t i = 0; i < lines.size(); i += 2) {
    while (i < lines.size() && !text::ContainsNoCase(lines[i], "+CMGL")) ++i;
    if (i == lines.size()) break;
    const size_t space = lines[i].find(' ');
    if (space == std::string::npos) continue;
    if (i + 1 == lines.size()) {
      whole = false;
      break;
    }
    listed.push_back({{memory, MessageIndex(lines[i], space)}, lines[i + 1]});
  }
  return listed;
}

// The modem's message memories as a read uses them: one selected at a time;
// a message stored in another one is deleted after selecting that.
class SelectedMemory : public MessageStore {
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

  void Delete(const StoredAt& where) override {
    if (where.memory != selected_ && Select(where.memory) != 0) return;
    at_.SetTimeLimit(kDeleteSeconds);
    at_.SetAT("AT+CMGD=" + where.index);
    at_.SetWaitFor("OK");
    at_.SendATCommand();  // a message that stays is listed again next time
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
  Inbox inbox(reaction, memories, device_name_, clsSettings().CountryCode());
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
        WriteStatus("InStatus", answer == -2 ? "TimeOut: Memory Location" : "TimeOut: Memory Failure");
        result = false;
        continue;
      }

      answer = list(ReadAll ? "4" : "0");
      if (answer != 0) {
        WriteStatus("InStatus", answer == -2 ? "TimeOut" : "Buffer: " + RxBuffer);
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
  return result;
}

// A record that could not be written (said on stderr) fails the action
// without changing the words of its last line.
bool ReadMessages(clsAT& at, const std::string& reaction, const std::string& memories, bool read_all) {
  at.SetReaction(reaction);
  at.SetMemType(memories);
  const int problems = Console->Problems();
  const bool done = at.ReadSMS(read_all);
  const std::string words = done ? "Read New SMS: Completed\n" : "Read New SMS: Error\n";
  Console->ConsolePrint(read_all ? words : "\n" + words);
  return done && Console->Problems() == problems;
}
