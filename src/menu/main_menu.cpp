// RunMenu: the main menu. It only builds the options part of a command
// line; Main runs it through the same parser and checks as a typed one.
#include "console/console.h"
#include "menu/dialog.h"
#include "menu/menu.h"
#include "platform/program_folder.h"
#include "store/settings.h"
#include "text/shell_quote.h"
#include "text/text.h"

namespace {

using menu::Ask;
using menu::Say;

constexpr std::string_view kMainMenu =
    "Main Menu\n"
    "(C)ontacts\n"
    "(D)efault settings\n"
    "(I)nitialise (except Infrared)\n"
    "(R)ead SMS\n"
    "(S)end SMS\n"
    "(Q)uit\n"
    "Enter your choice: ";

// Adds one option to the command. An empty answer drops the whole command.
bool Add(std::string& command, std::string_view option, const std::string& answer) {
  if (answer.empty()) return false;
  command += option;
  command += answer;
  return true;
}

// Asks, in order, what the chosen action needs. False when the choice names
// no action or an answer dropped the command.
bool BuildCommand(const std::string& choice, std::string& command) {
  if (choice == "I") {
    command = " /action=init /stopbits=0";
    return Add(command, " /port=", AskPort()) && Add(command, " /baud=", AskBaud());
  }
  if (choice == "S") {
    command = " /action=sendlog";
    return Add(command, " /port=", AskPort()) && Add(command, " /mobile=", AskMobile()) &&
           Add(command, " /msg=", AskMessage());
  }
  if (choice == "R") {
    command = " /readmem=SM /newsms=file";
    return Add(command, " /action=", ReadMenu()) && Add(command, " /port=", AskPort());
  }
  if (choice == "C") {
    return Add(command, " /port=", AskPort()) && Add(command, " /action=", ContactsMenu());
  }
  return false;
}

// With CmdLineView on, the user sees the command and must agree to it.
bool Confirmed(const std::string& command) {
  if (!clsSettings().CmdLineView()) return true;
  Say("\nCommand: " + text::ShellCommandLine(ProgramName(), command) + "\n");
  return text::ToUpperAscii(text::Trim(Ask("Run command? [Y/N]:"))) == "Y";
}

}  // namespace

std::string RunMenu() {
  for (;;) {
    Console->ClearConsole();
    // Compared untrimmed: " s" is no choice.
    const std::string choice = text::ToUpperAscii(Ask(kMainMenu));
    if (choice == "Q") return "";
    if (choice == "D") {
      DefaultSettingsMenu();
      continue;
    }
    std::string command;
    if (BuildCommand(choice, command) && Confirmed(command)) return command;
  }
}
