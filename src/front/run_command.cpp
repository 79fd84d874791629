#include "front/run_command.h"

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

bool IsLinkAction(const std::string& action) {
  static const char* const kActions[] = {"send",        "sendlog",   "importsim", "importphone",
                                         "exportsim",   "exportphone", "at",      "read",
                                         "readall"};
  for (const char* name : kActions)
    if (action == name) return true;
  return false;
}

int Status(bool done) { return done ? kExitOk : kExitActionFailed; }

int Dispatch(clsAT& at, clsCmdLine& options) {
  const std::string& action = options.Action();
  if (action == "about") {
    Console->ConsolePrint(AboutText());
    return kExitOk;
  }
  if (action == "init") {
    at.SetBaud(options.BaudRate());
    at.SetStopBits(options.StopBits());
    return Status(ActionInit(at, options));
  }
  if (!IsLinkAction(action)) return kExitBadCommand;  // runs nothing, prints nothing
  if (!at.OpenComm()) return kExitActionFailed;

  if (action == "send") return Status(ActionSend(at, options, false));
  if (action == "sendlog") return Status(ActionSend(at, options, true));
  if (action == "importsim") return Status(ActionImportContacts(at, "SM"));
  if (action == "importphone") return Status(ActionImportContacts(at, "ME"));
  if (action == "exportsim") return Status(ActionExportContacts(at, "SM", options.FileName()));
  if (action == "exportphone") return Status(ActionExportContacts(at, "ME", options.FileName()));
  if (action == "at") return Status(ActionAt(at, options));
  at.SetReaction(options.Reaction());
  at.SetMemType(options.ReadSMSMem());
  return Status(ActionRead(at, options, action == "readall"));
}

}  // namespace

std::string AboutText() {
  return "Quorvex version " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
         "." + std::to_string(kVersionRevision) + "\r\nVisit " + kWebAddress + "\r\n";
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
