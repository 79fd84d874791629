#include "front/run_command.h"

#include <map>

#include "console/console.h"
#include "front/cmdline.h"
#include "front/send_handover.h"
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
  return {o.MSISDN(), o.SMSText(), o.MsgFormat(), o.DeviceName(), keep_log};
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

std::map<std::string, ExtraAction>& ExtraActions() {
  static std::map<std::string, ExtraAction> actions;
  return actions;
}

// A send for a device that a listener holds goes through the listener; the
// answer is shown as if this command had sent. False when no listener took
// it, and this command sends itself.
bool SentByListener(const clsCmdLine& o, int& status) {
  const std::string& action = o.Action();
  if ((action != "send" && action != "sendlog") || o.DeviceName() == "IR") return false;
  const HandOver handed = HandOverSend(SendRequestOf(o, action == "sendlog"));
  if (!handed.taken) return false;
  Console->ConsolePrint(handed.output);
  std::string_view problems = handed.problems;
  while (!problems.empty()) {
    const size_t end = problems.find('\n');
    std::string_view line = problems.substr(0, end);
    if (line.starts_with("quorvex: ")) line.remove_prefix(9);
    Console->ReportProblem(line);
    problems.remove_prefix(end == std::string_view::npos ? problems.size() : end + 1);
  }
  status = Status(handed.ok);
  return true;
}

int Dispatch(clsAT& at, clsCmdLine& options, EventLoop& loop) {
  const std::string& action = options.Action();
  if (action == "about") {
    Console->ConsolePrint(AboutText());
    return kExitOk;
  }
  if (action == "init") {  // opens the port itself
    return Status(InitialiseModem(at, options.BaudRate(), options.StopBits()));
  }
  if (const auto extra = ExtraActions().find(action); extra != ExtraActions().end())
    return extra->second.run(options, at, loop);
  const auto link_action = LinkActions().find(action);
  if (link_action == LinkActions().end()) return kExitBadCommand;  // runs nothing, prints nothing
  if (int status = 0; SentByListener(options, status)) return status;
  if (!at.OpenComm()) return kExitActionFailed;
  return Status(link_action->second(at, options));
}

}  // namespace

std::string AboutText() {
  return "Quorvex version " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
         "." + std::to_string(kVersionRevision) + "\nVisit " + kWebAddress + "\n";
}

void AddAction(const std::string& name, ExtraAction action) { ExtraActions()[name] = std::move(action); }

int RunCommand(const std::string& cmdline, EventLoop& loop, bool* waits_for_enter) {
  clsCmdLine options;
  options.SetCmdLine(cmdline);
  try {
    options.SplitLine();
  } catch (const ObjectError&) {
    return kExitBadCommand;  // a value that does not convert: no message
  }
  Console->SetOutput(options.ConsoleOutput());
  if (const auto extra = ExtraActions().find(options.Action());
      waits_for_enter != nullptr && extra != ExtraActions().end())
    *waits_for_enter = extra->second.waits_for_enter;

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
  return Dispatch(at, options, loop);
}
