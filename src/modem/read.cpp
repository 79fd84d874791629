// ReadSMS and the actions read and readall: each memory is selected, its
// messages listed, and every message reacted to and then deleted.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "modem/at.h"
#include "modem/country_code.h"
#include "modem/operations.h"
#include "modem/reactions.h"
#include "pdu/pdu.h"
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

constexpr std::string_view kHeader = "+CMGL:";
constexpr std::string_view kBlanks = " \t";

// A listing header starts with "+CMGL:" (any case) after leading blanks;
// the echo of "AT+CMGL=4" merely holds the name.
bool IsHeader(const std::string& line) {
  const size_t start = line.find_first_not_of(kBlanks);
  return start != std::string::npos && text::StartsWithNoCase(std::string_view(line).substr(start), kHeader);
}

// The index of a header: what follows "+CMGL:" up to the next comma, blanks
// dropped ("+CMGL: 3,1,,25" gives 3), or to the end without a comma.
std::string MessageIndex(const std::string& header) {
  const size_t after = header.find_first_not_of(kBlanks) + kHeader.size();
  const size_t comma = header.find(',', after);
  return text::Trim(header.substr(after, comma == std::string::npos ? std::string::npos : comma - after), kBlanks);
}

// The header's <stat>: 2 and 3 are outgoing messages (stored unsent, stored
// sent), drafts and copies that a read neither reacts to nor deletes.
bool IsOutgoing(const std::string& header) {
  const size_t after = header.find_first_not_of(kBlanks) + kHeader.size();
  const std::vector<std::string> fields = text::Split(header.substr(after), ",");
  if (fields.size() < 2) return false;
  const std::string status = text::Trim(fields[1]);
  return status == "2" || status == "3";
}

// The header's <length>, its last field: the octets of the PDU after the
// service-centre field. None when it is not a number.
std::optional<size_t> DeclaredLength(const std::string& header) {
  const std::string field = text::Trim(header.substr(header.rfind(',') + 1));
  if (field.empty() || field.size() > 4 ||
      !std::all_of(field.begin(), field.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  return std::stoul(field);
}

// The octets of a PDU line after its service-centre field; none when the
// line is no whole hex octets (the codec says why).
std::optional<size_t> PduLength(const std::string& hex) {
  if (hex.size() < 2 || hex.size() % 2 != 0 ||
      !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  const size_t centre = std::stoul(hex.substr(0, 2), nullptr, 16);
  const size_t octets = hex.size() / 2 - 1;
  if (centre > octets) return std::nullopt;
  return octets - centre;
}

// Why a listed PDU line cannot be the message its header announces: an
// unsolicited line that broke into it, or octets lost on the way, leave it
// shorter (or longer) than the header's length. Empty when it fits.
std::string LengthMismatch(const std::string& header, const std::string& hex) {
  const std::optional<size_t> declared = DeclaredLength(header);
  const std::optional<size_t> actual = PduLength(hex);
  if (!declared || !actual || *declared == *actual) return "";
  return "the listing gives " + std::to_string(*declared) + " octets, its PDU line holds " +
         std::to_string(*actual);
}

// Decodes and reacts to one listed message; true when it may be deleted. A
// PDU that does not decode leaves partial fields behind, so it is neither
// reacted to nor deleted: it stays in the memory for another reader. So does
// a message whose block could not be shown or whose record could not be
// logged; `unseen` is set for the first.
bool HandleMessage(const std::string& header, const std::string& index, const std::string& hex, PDU& pdu,
                   MessageReaction& reaction, bool& unseen) {
  std::string why = LengthMismatch(header, hex);
  pdu.SetPDU(hex);
  if (why.empty() && !pdu.DecodePDU()) why = pdu.DecodeError();
  if (!why.empty()) {
    Console->ConsolePrint("SMS " + index + " does not decode and stays in the memory: " + why + "\n");
    return false;
  }
  // Only a received message is reacted to; the others keep their place.
  if (pdu.MessageType() == pdu::MessageType::kSubmit) {
    Console->ConsolePrint("SMS " + index + " is a stored outgoing message and stays in the memory\n");
    return false;
  }
  if (pdu.MessageType() == pdu::MessageType::kStatusReport) {
    Console->ConsolePrint("SMS " + index + " is a status report and stays in the memory\n");
    return false;
  }
  switch (reaction.Apply({pdu.MSISDN(), pdu.SMSText(), pdu.TimeStamp(), pdu.SMSC()})) {
    case MessageReaction::Outcome::kDone:
      return true;
    case MessageReaction::Outcome::kNotShown:
      unseen = true;
      Console->ReportProblem("SMS " + index + " stays in the memory: it could not be written to the console");
      return false;
    case MessageReaction::Outcome::kKept:
      return false;
    case MessageReaction::Outcome::kNotLogged:
      break;
  }
  Console->ConsolePrint("SMS " + index + " stays in the memory: its record could not be written to the log\n");
  return false;
}

}  // namespace

bool clsAT::ReadSMS(bool ReadAll) {
  bool result = false;
  bool unseen = false;  // a message stayed because the console took nothing
  MessageReaction reaction(reaction_, reaction_text_, device_name_);
  try {
    PDU pdu;
    pdu.SetCountryCode(StoredCountryCode());
    for (const std::string& memory : text::Split(mem_type_, ",")) {
      time_limit_ = kSelectSeconds;
      at_ = "AT+CPMS=\"" + text::ToUpperAscii(memory) + "\"";
      wait_for_ = "OK";
      int16_t answer = SendATCommand();
      if (answer != 0) {
        Console->ReportProblem("cannot select the message memory " + memory + ": " + FailureReason());
        WriteStatus("InStatus", answer == -2 ? "TimeOut: Memory Location" : "TimeOut: Memory Failure");
        result = false;
        continue;
      }

      time_limit_ = kListSeconds;
      at_ = ReadAll ? "AT+CMGL=4" : "AT+CMGL=0";
      wait_for_ = "OK";
      answer = SendATCommand();
      if (answer != 0) {
        Console->ReportProblem("cannot list the messages in " + memory + ": " + FailureReason());
        WriteStatus("InStatus", answer == -2 ? "TimeOut" : "Buffer: " + ReplyText());
        result = false;
        continue;
      }

      const std::vector<std::string> lines = text::Split(RxBuffer, "\r\n");
      // A header and its PDU line are taken together, so a PDU line is
      // never read as a header.
      for (size_t i = 0; i < lines.size(); i += 2) {
        while (i < lines.size() && !IsHeader(lines[i])) ++i;
        if (i == lines.size()) break;
        const std::string index = MessageIndex(lines[i]);
        if (index.empty()) {  // nothing to delete it by: left for another reader
          Console->ReportProblem("the listing of " + memory + " holds a header without an index: " + lines[i]);
          continue;
        }
        if (i + 1 == lines.size()) {
          Console->ReportProblem("the listing of " + memory + " ends with the header of SMS " + index +
                                 " without its PDU line");
          throw ObjectError(kNoPduLine, "clsAT", "Header without a PDU line");
        }
        if (IsOutgoing(lines[i])) continue;
        if (!HandleMessage(lines[i], index, lines[i + 1], pdu, reaction, unseen)) continue;
        time_limit_ = kDeleteSeconds;
        at_ = "AT+CMGD=" + index;
        wait_for_ = "OK";
        // A message that stays is listed again next time.
        if (SendATCommand() != 0)
          Console->ReportProblem("SMS " + index + " was read but stays in the memory: " + FailureReason());
      }

      reaction.EndOfMemory();
      WriteStatus("InStatus", "OK");
      result = true;
    }
  } catch (const ObjectError&) {
    // The reading ends here for every memory left; the records already
    // logged keep the layout of a finished memory.
    reaction.EndOfMemory();
  }
  records_lost_ = records_lost_ || reaction.RecordsLost();
  return result && !unseen;
}

// A record that could not be written leaves the read "Completed" on screen
// (its message stayed in the memory), but the command failed.
bool ReadMessages(clsAT& at, const std::string& reaction, const std::string& memories, bool read_all) {
  at.SetReaction(reaction);
  at.SetMemType(memories);
  const bool done = at.ReadSMS(read_all);
  const std::string words = done ? "Read New SMS: Completed\n" : "Read New SMS: Error\n";
  Console->ConsolePrint(read_all ? words : "\n" + words);
  return done && !at.RecordsLost();
}
