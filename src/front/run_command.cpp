#include "front/run_command.h"

#include <map>

#include "front/cmdline.h"
#include "front/console.h"
#include "front/numeric.h"
#include "modem/actions.h"
#include "modem/at.h"
#include "platform/error.h"
#include "platform/event_loop.h"
#include "serial/port_timers.h"

namespace {

constexpr int kVersionMajor = 2004;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 4;

int Status(bool done) { return done ? kExitOk : kExitActionFailed; }

// The actions that need the link opened first, by their exact names.
using LinkAction = bool (*)(clsAT&, clsCmdLine&);
const std::map<std::string, LinkAction>& LinkActions() {
  static const std::map<std::string, LinkAction> actions = {
      {"send", [](clsAT& at, clsCmdLine& o) { return ActionSend(at, o, false); }},
      {"sendlog", [](clsAT& at, clsCmdLine& o) { return ActionSend(at, o, true); }},
      {"importsim", [](clsAT& at, clsCmdLine&) { return ActionImportContacts(at, "SM"); }},
      {"importphone", [](clsAT& at, clsCmdLine&) { return ActionImportContacts(at, "ME"); }},
      {"exportsim", [](clsAT& at, clsCmdLine& o) { return ActionExportContacts(at, "SM", o.FileName()); }},
      {"exportphone",
       [](clsAT& at, clsCmdLine& o) { return ActionExportContacts(at, "ME", o.FileName()); }},
      {"at", [](clsAT& at, clsCmdLine& o) { return ActionAt(at, o); }},
      {"read", [](clsAT& at, clsCmdLine& o) { return ActionRead(at, o, false); }},
      {"readall", [](clsAT& at, clsCmdLine& o) { return ActionRead(at, o, true); }},
  };
  return actions;
}

int Dispatch(clsAT& at, clsCmdLine& options) {
  const std::string& action = options.Action();
  if (action == "about") {
    Console->ConsolePrint(AboutText());
    return kExitOk;
  }
  if (action == "init") return Status(ActionInit(at, options));  // opens the port itself
  const auto link_action = LinkActions().find(action);
  if (link_action == LinkActions().end()) return kExitBadCommand;  // runs nothing, prints nothing
  if (!at.OpenComm()) return kExitActionFailed;
  return Status(link_action->second(at, options));
}

}  // namespace

std::string AboutText() {
  return "Quorvex version " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
         "." + std::to_string(kVersionRevision) + "\nVisit " + kWebAddress + "\n";
}

int RunCommand(const std::string& cmdline, EventLoop& loop) {
  clsCmdLine options;
  options.SetCmdLine(cmdline);
  try {
    options.SplitLine();
  } catch (const ObjectError&) {
    return kExitBadCommand;  // a value that does not convert: no message
  }
  Console->SetOutput(options.ConsoleOutput());

  if (options.HelpOutput()) {
    Console->ConsolePrint(options.HelpText());
    return kExitOk;
  }
  if (!options.VerifyOK()) {
    Console->ConsolePrint(options.ErrMsg());
    return kExitBadCommand;
  }

  PortTimers timers(loop);  // started after validation, killed after the action
  clsAT at(loop);  // released before the timers stop, closing the port
  at.SetDelay(static_cast<int16_t>(ConvertToInteger(options.Delay(), INT16_MIN, INT16_MAX, "clsCmdLine")));
  at.SetDeviceName(options.DeviceName());
  return Dispatch(at, options);
}
