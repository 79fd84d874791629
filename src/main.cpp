#include <clocale>
#include <csignal>
#include <string>

#include "console/console.h"
#include "front/program.h"
#include "menu/menu.h"
#include "platform/terminal.h"
#include "platform/termination.h"
#include "service/listen_action.h"

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");      // the console's date and time follow the locale
  std::signal(SIGPIPE, SIG_IGN);    // a closed stdout must not kill a running send
  StdTerminal terminal;
  // Ctrl-C or a kill: the colours go back and the prompt starts on a fresh line.
  platform::EndOnTerminationSignals(
      terminal.IsTerminal() ? std::string(clsConsole::kResetSequence) + "\n" : std::string());
  AddListenAction();
  if (argc == 2) {
    if (const int status = RunStandardOption(terminal, argv[1]); status >= 0) return status;
  }
  return Main(terminal, JoinArguments(argc, argv), RunMenu);
}
