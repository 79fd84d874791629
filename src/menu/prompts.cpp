// The prompts of the main menu. Each asks until its answer is usable;
// only AskMobile can give back an empty text.
#include "text/numeric.h"
#include "menu/dialog.h"
#include "menu/menu.h"
#include "pdu/message_format.h"
#include "store/settings.h"
#include "text/text.h"

namespace {

using menu::Ask;
using menu::Say;

// Why a message text cannot go out as typed; empty when it can.
std::string MessageRefusal(const std::string& message) {
  if (message.empty()) return "Empty message, try again!";
  // The option parser starts a new option at every " /": the rest of the
  // text would be lost or, worse, read as options of the command.
  if (message.find(" /") != std::string::npos)
    return "Message cannot contain \" /\" (a blank before a slash), try again!";
  // The same format choice and limits as the option parser.
  const int32_t format = ChooseMsgFormat(message);
  if (FitsOneMessage(message, format)) return "";
  return format == kFormatUcs2 ? "Unicode message exceeds 70 characters, try shorten your message!"
                               : "Message exceeds 160 characters, try shorten your message!";
}

std::string AskFileName() {
  for (;;) {
    Say("\n");
    std::string name = Ask("Enter filename:");
    if (!text::Trim(name).empty()) return name;  // used as typed, blanks included
  }
}

}  // namespace

std::string AskPort() {
  for (;;) {
    Say("\n");
    const std::string answer = Ask("Enter COM Port or (I)nfrared [ENTER for default]: ");
    if (text::ToUpperAscii(answer) == "I") return "IR";
    if (IsNumericText(answer)) return answer;  // no range test: the port shows when it opens
    if (answer.empty()) {
      std::string port = clsSettings().DefaultPort();
      if (!port.empty()) return port;
      Say("Default port number is not set!\n");
      continue;
    }
    Say("Invalid port number, try again!\n");
  }
}

std::string AskBaud() {
  for (;;) {
    // The list is a hint; the command's own check takes twelve speeds.
    const std::string answer = Ask("Enter baud rate (9600,19200,57600,115200): ");
    if (IsNumericText(answer)) return answer;
    Say("Invalid baud rate, try again!\n");
  }
}

std::string AskMobile() {
  // The option parser cleans the list or reads the list file.
  return Ask("Enter mobile (e.g. 91234567;99876543 or /home/me/mylist.txt): ");
}

std::string AskMessage() {
  for (;;) {
    std::string message = Ask("Enter message (160 chars for normal SMS/ 70 chars for Unicode SMS): \n");
    const std::string refusal = MessageRefusal(message);
    if (refusal.empty()) return message;
    Say(refusal + "\n");
  }
}

std::string ContactsMenu() {
  for (;;) {
    const std::string answer = Ask(
        "(1) Import Contacts From SIM\n"
        "(2) Import Contacts From Phone Memory\n"
        "(3) Export Contacts To SIM\n"
        "(4) Export Contacts To Phone\n"
        "Enter your choice (1-4):");
    if (answer == "1") return "importsim";
    if (answer == "2") return "importphone";
    if (answer == "3") return "exportsim /file=" + AskFileName();
    if (answer == "4") return "exportphone /file=" + AskFileName();
    Say("Invalid choice, try again!\n");
  }
}

std::string ReadMenu() {
  const std::string answer = Ask("Read (A)ll SMS, any key for New SMS only. Your choice: ");
  return text::ToUpperAscii(answer) == "A" ? "readall" : "read";
}
