#pragma once
#include <functional>
#include <string>

class EventLoop;
class clsAT;
class clsCmdLine;

// Exit statuses of one command.
constexpr int kExitOk = 0;
constexpr int kExitActionFailed = 1;
constexpr int kExitBadCommand = 2;

// Runs one whole command line (program name first) and returns its exit
// status: 2 for a command line that does not parse or validate, 1 for an
// action that failed or a record or setting that could not be written, else
// 0. Each failure that stdout leaves without a reason gets its line on
// stderr. Raised failures inside the action end the command after its
// clean-up and reach the caller. `waits_for_enter`, when given, is set to
// whether "Press ENTER" may follow the command (not after one that runs
// until it is stopped).
int RunCommand(const std::string& cmdline, EventLoop& loop, bool* waits_for_enter = nullptr);

// An action of a layer above this one (the service's listen), which main()
// wires in: it gets the validated options and the modem object with the
// link not yet opened, and returns the exit status.
struct ExtraAction {
  std::function<int(const clsCmdLine&, clsAT&, EventLoop&)> run;
  bool waits_for_enter = true;
};
void AddAction(const std::string& name, ExtraAction action);

// The two lines of the about action.
std::string AboutText();
