#include "front/run_command.h"

#include <map>

#include "console/console.h"
#include "front/cmdline.h"
#include "modem/at.h"
#include "modem/operations.h"
#include "platform/event_loop.h"
#include "serial/port_timers.h"
#include "text/error.h"
#include "text/numeric.h"

namespace {

constexpr int kVersionMajor = 2004;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 4;

int Status(bool done) { return done ? kExitOk : kExitActionFailed; }

SendRequest SendRequestOf(const clsCmdLine& o, bool keep_log) {
  return {o.MSISDN(), o.SMSText(), o.MsgFormat(), o.DeviceName(), keep_log, o.Parts(), o.StatusReport()};
}

// The actions that need the link opened first, by their exact names: each
// turns the options into the arguments of one operation.
using LinkAction = bool (*)(clsAT&, const clsCmdLine&);
const std::map<std::string, LinkAction>& LinkActions() {
  static const std::map<std::string, LinkAction> actions = {
      {"send", [](clsAT& at, const clsCmdLine& o) { return SendMessages(at, SendRequestOf(o, false)); }},
      {"sendlog", [](clsAT& at, const clsCmdLine& o) { return SendMessages(at, SendRequestOf(o, true)); }},
      {"importsim", [](clsAT& at, const clsCmdLine&) { return CopyPhonebookToFile(at, "SM"); }},
      {"importphone", [](clsAT& at, const clsCmdLine&) { return CopyPhonebookToFile(at, "ME"); }},
      {"exportsim",
       [](clsAT& at, const clsCmdLine& o) { return CopyFileToPhonebook(at, "SM", o.FileName()); }},
      {"exportphone",
       [](clsAT& at, const clsCmdLine& o) { return CopyFileToPhonebook(at, "ME", o.FileName()); }},
      {"at", [](clsAT& at, const clsCmdLine& o) { return SendRawCommand(at, o.SMSText()); }},
      {"read",
       [](clsAT& at, const clsCmdLine& o) { return ReadMessages(at, o.Reaction(), o.ReadSMSMem(), false); }},
      {"readall",
       [](clsAT& at, const clsCmdLine& o) { return ReadMessages(at, o.Reaction(), o.ReadSMSMem(), true); }},
  };
  return actions;
}

int Dispatch(clsAT& at, clsCmdLine& options) {
  const std::string& action = options.Action();
  if (action == "about") {
    Console->ConsolePrint(AboutText());
    return kExitOk;
  }
  if (action == "init") {  // opens the port itself
    return Status(InitialiseModem(at, options.BaudRate(), options.StopBits()));
  }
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
