#include "front/program.h"

#include "console/console.h"
#include "front/cmdline.h"
#include "front/run_command.h"
#include "text/error.h"
#include "platform/event_loop.h"
#include "platform/program_folder.h"
#include "platform/terminal.h"
#include "store/settings.h"
#include "text/text.h"

namespace {

// The menu loop: each built command runs, then ENTER shows the menu again
// and any text ends the program. End of input ends it at any prompt. A
// setting the menu could not store makes the program's status 1.
int RunMenuLoop(EventLoop& loop, const MenuFunction& run_menu) {
  bool setting_lost = false;
  const auto status = [&setting_lost] { return setting_lost ? kExitActionFailed : kExitOk; };
  try {
    for (;;) {
      const int problems = Console->Problems();
      const std::string command = run_menu();
      setting_lost = setting_lost || Console->Problems() > problems;
      if (command.empty()) return status();
      try {
        RunCommand("quorvex" + command, loop);
      } catch (const std::exception&) {
        // The failed command has ended after its clean-up; the loop goes on.
      }
      Console->ConsolePrint("\nPress ENTER to continue\n");
      if (!Console->ConsoleRead().empty()) return status();
    }
  } catch (const InputClosed&) {
    return status();
  } catch (const ObjectError& error) {
    // A stored setting that does not convert: there is no command to run,
    // and asking again would fail the same way. Say which and end.
    Console->ConsolePrint("\nThe settings in quorvex.ini could not be read (" +
                          error.Description() + "). Correct or remove the value and start again.\n");
    return kExitActionFailed;
  }
}

}  // namespace

int RunStandardOption(Terminal& terminal, const std::string& option) {
  // Straight to the terminal: no title, no colour, nothing to wait for.
  if (option == "--help" || option == "-h") {
    terminal.Write(clsCmdLine::HelpText());
  } else if (option == "--version") {
    terminal.Write(AboutText() + "Folder: " + ProgramFolder() + "\n");
  } else {
    return -1;
  }
  return kExitOk;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    line += argv[i];
  }
  return line;
}

int Main(Terminal& terminal, const std::string& raw_command_line, const MenuFunction& run_menu) {
  clsConsole console(terminal, [] { return clsSettings().Color(); });
  Console = &console;
  SteadyClock clock;
  PollWaiter waiter;
  EventLoop loop(clock, waiter);

  const std::string line = text::Trim(raw_command_line);
  int status;
  if (line.find(" /") != std::string::npos) {
    bool waits_for_enter = true;
    try {
      status = RunCommand(line, loop, &waits_for_enter);
    } catch (const std::exception&) {
      status = kExitActionFailed;  // the command ended early; Main goes on
    }
    if (console.Output() && waits_for_enter) {
      console.ConsolePrint("\nPress ENTER to quit\n");
      try {
        console.ConsoleRead();
      } catch (const InputClosed&) {
        // End of input counts as ENTER here.
      }
    }
  } else {
    status = RunMenuLoop(loop, run_menu);
  }
  Console = nullptr;
  return status;
}
