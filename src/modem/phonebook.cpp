// Phonebook copies: ImportContact, ExportContact and their operations.
#include <algorithm>

#include "console/console.h"
#include "modem/at.h"
#include "modem/operations.h"
#include "serial/receive_buffer.h"
#include "store/file.h"
#include "text/error.h"
#include "text/text.h"

namespace {

constexpr int16_t kReadSeconds = 120;  // a full SIM takes a while to list
const std::string kEntryPrefix = "+CPBR:";

// The lines of an export file, whatever ends them: CR LF, LF alone or CR
// alone. A line end must never travel inside an AT command, where the modem
// would take what follows it as a command of its own.
std::vector<std::string> FileLines(const std::string& content) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c != '\r' && c != '\n') {
      lines.back() += c;
      continue;
    }
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    lines.emplace_back();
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

// False when the memory, the range query or the read failed or the reply
// was malformed; true when the phonebook was read, also when it is empty.
bool clsAT::ImportContact() {
  try {
    wait_for_ = "OK";
    at_ = "AT+CPBS=\"" + mem_type_ + "\"";
    terminator_ = "\r";
    if (SendATCommand() != 0) return false;

    at_ = "AT+CPBR=?";
    if (SendATCommand() != 0) return false;
    // +CPBR: (1-250),40,14 asks for the range 1,250.
    const size_t open = RxBuffer.find('(');
    const size_t close = RxBuffer.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    at_ = "AT+CPBR=" + text::ReplaceAll(RxBuffer.substr(open + 1, close - open - 1), "-", ",");
    time_limit_ = kReadSeconds;
    if (SendATCommand() != 0) return false;

    std::string gathered;
    for (const std::string& line : text::Split(RxBuffer, "\r\n")) {
      if (!text::StartsWithNoCase(line, kEntryPrefix)) continue;
      if (line.size() == kEntryPrefix.size()) return false;  // a prefix without an entry
      const std::string entry = line.substr(kEntryPrefix.size() + 1) + "\r\n";
      gathered += entry;
      Console->ConsolePrint(entry);
    }
    if (gathered.empty()) return true;
    clsFile().AppendTextFile(gathered, text::ToUpperAscii(mem_type_) == "SM" ? LogKind::kSimContacts : LogKind::kPhoneContacts);
    Console->ConsolePrint("\r\nContacts saved. Check the log folder.\r\n");
    return true;
  } catch (const ObjectError&) {
    return false;
  }
}

// True when every entry of the file was written. The empty lines that an
// import leaves behind each batch are sent too; one refused at the end of
// the file, with no entry after it, does not make the export fail.
bool clsAT::ExportContact(const std::string& FileName) {
  try {
    wait_for_ = "OK";
    at_ = "AT+CPBS=\"" + mem_type_ + "\"";
    terminator_ = "\r";
    if (SendATCommand() != 0) return false;

    std::string content;
    if (const std::string why = clsFile().ReadUserFile(FileName, content); !why.empty()) {
      Console->ReportProblem(FileName + ": " + why);
      return false;
    }
    if (content.empty()) return false;  // nothing to write
    const std::vector<std::string> lines = FileLines(content);
    bool all_written = true;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (HoldsControl(lines[i])) {
        Console->ReportProblem(FileName + ": line " + std::to_string(i + 1) +
                               " holds a control character and is not written: " + text::ShowControls(lines[i]));
        all_written = false;
        continue;
      }
      Console->ConsolePrint("Exporting => " + lines[i] + "\r\n");
      at_ = "AT+CPBW=" + lines[i];
      const int16_t result = SendATCommand();
      if (result == -1) {
        for (size_t rest = i; rest < lines.size(); ++rest)
          if (!lines[rest].empty()) return false;
        return all_written;
      }
      if (result == -2) all_written = false;  // passed over, not written
    }
    return all_written;
  } catch (const ObjectError&) {
    return false;
  }
}

bool CopyPhonebookToFile(clsAT& at, const std::string& mem_type) {
  at.SetMemType(mem_type);
  return at.ImportContact();
}

bool CopyFileToPhonebook(clsAT& at, const std::string& mem_type, const std::string& file_name) {
  at.SetMemType(mem_type);
  return at.ExportContact(file_name);
}
