// Phonebook copies: ImportContact, ExportContact and their operations.
#include <algorithm>

#include "console/console.h"
#include "modem/at.h"
#include "modem/operations.h"
#include "serial/receive_buffer.h"
#include "store/file.h"
#include "text/error.h"
#include "text/lines.h"
#include "text/text.h"

namespace {

constexpr int16_t kReadSeconds = 120;  // a full SIM takes a while to list
const std::string kEntryPrefix = "+CPBR:";

// The entry lines of an export file, whatever its line ends (files from
// other systems, or a log that went on from CR LF to LF): no line end ever
// travels inside an AT command. The empty line that an import leaves behind
// each batch is no entry, so a day file holding several imports is written
// back whole.
std::vector<std::string> EntryLines(const std::string& content) {
  std::vector<std::string> lines;
  for (std::string& line : text::SplitLines(content)) {
    if (!text::Trim(line, " \t").empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// A control character (ESC ends a PDU, ^Z sends one, a tab or NUL the modem
// reads its own way) has no place in a command built from file data.
bool HoldsControl(const std::string& line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

// AT+CPBS: the phonebook of mem_type_ for the reads and writes after it.
bool clsAT::SelectPhonebook() {
  wait_for_ = "OK";
  at_ = "AT+CPBS=\"" + mem_type_ + "\"";
  terminator_ = "\r";
  return SendATCommand() == 0;
}

// False when the memory, the range query or the read failed, the reply was
// malformed or the contacts could not be saved (stderr says which and why);
// true when the phonebook was read and saved, also when it is empty.
bool clsAT::ImportContact() {
  const std::string memory = "phonebook " + mem_type_;
  try {
    if (!SelectPhonebook()) return Failed("cannot select the " + memory + ": " + FailureReason());

    at_ = "AT+CPBR=?";
    if (SendATCommand() != 0) return Failed("cannot ask the size of the " + memory + ": " + FailureReason());
    // +CPBR: (1-250),40,14 asks for the range 1,250.
    const size_t open = RxBuffer.find('(');
    const size_t close = RxBuffer.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
      return Failed("the modem gave no index range for the " + memory);
    at_ = "AT+CPBR=" + text::ReplaceAll(RxBuffer.substr(open + 1, close - open - 1), "-", ",");
    time_limit_ = kReadSeconds;
    if (SendATCommand() != 0) return Failed("cannot read the " + memory + ": " + FailureReason());

    std::string gathered;
    for (const std::string& line : text::Split(RxBuffer, "\r\n")) {
      if (!text::StartsWithNoCase(line, kEntryPrefix)) continue;
      if (line.size() == kEntryPrefix.size()) return Failed("the " + memory + " listed an entry without content");
      const std::string entry = line.substr(kEntryPrefix.size() + 1) + "\n";
      gathered += entry;
      Console->ConsolePrint(entry);
    }
    if (gathered.empty()) return true;
    clsFile file;
    if (!file.AppendTextFile(gathered, text::ToUpperAscii(mem_type_) == "SM" ? LogKind::kSimContacts
                                                                             : LogKind::kPhoneContacts)) {
      records_lost_ = true;
      return Failed("contacts not saved: " + file.Problem());
    }
    Console->ConsolePrint("\nContacts saved. Check the log folder.\n");
    return true;
  } catch (const ObjectError&) {
    return false;
  }
}

// True when every entry of the file was written. The first entry the modem
// refuses ends the export; one it never answers is passed over. Empty lines
// are no entries and are not sent.
bool clsAT::ExportContact(const std::string& FileName) {
  const std::string memory = "phonebook " + mem_type_;
  try {
    if (!SelectPhonebook()) return Failed("cannot select the " + memory + ": " + FailureReason());

    if (FileName.empty()) return Failed("no contacts file named (/file=)");
    clsFile file;
    const std::string content = file.ReadFile(FileName);
    if (!file.Problem().empty()) return Failed(file.Problem());
    const std::vector<std::string> lines = EntryLines(content);
    if (lines.empty()) return Failed("the contacts file " + FileName + " holds no entry");
    bool all_written = true;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (HoldsControl(lines[i])) {
        Console->ReportProblem(FileName + ": entry " + std::to_string(i + 1) +
                               " holds a control character and is not written: " + text::ShowControls(lines[i]));
        all_written = false;
        continue;
      }
      Console->ConsolePrint("Exporting => " + lines[i] + "\n");
      at_ = "AT+CPBW=" + lines[i];
      const int16_t result = SendATCommand();
      if (result == -1) return Failed("the " + memory + " refused an entry: " + FailureReason());
      if (result == -2) {  // passed over, not written
        Console->ReportProblem("the " + memory + " did not take an entry: " + FailureReason());
        all_written = false;
      }
    }
    return all_written;
  } catch (const ObjectError&) {
    return false;
  }
}

bool clsAT::Failed(const std::string& why) {
  Console->ReportProblem(why);
  return false;
}

bool CopyPhonebookToFile(clsAT& at, const std::string& mem_type) {
  at.SetMemType(mem_type);
  return at.ImportContact();
}

bool CopyFileToPhonebook(clsAT& at, const std::string& mem_type, const std::string& file_name) {
  at.SetMemType(mem_type);
  return at.ExportContact(file_name);
}
