#include "front/run_command.h"

#include <map>

#include "console/console.h"
#include "front/cmdline.h"
#include "front/link_setup.h"
#include "front/send_handover.h"
#include "modem/at.h"
#include "modem/operations.h"
#include "platform/event_loop.h"
#include "queue/queue_commands.h"
#include "serial/port_timers.h"
#include "text/error.h"
#include "text/numeric.h"

namespace {

constexpr int kVersionMajor = 2004;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 4;

int Status(bool done) { return done ? kExitOk : kExitActionFailed; }

SendRequest SendRequestOf(const clsCmdLine& o, const LinkSetup& setup) {
  SendRequest request{o.MSISDN(), o.SMSText(), o.MsgFormat(), o.DeviceName(), o.Action() == "sendlog"};
  request.parts = o.Parts();
  request.status_report = o.StatusReport();
  request.retries = o.Retries();
  request.wait_network_seconds = setup.wait_network_seconds;
  return request;
}

bool IsSend(const std::string& action) { return action == "send" || action == "sendlog"; }

// The other actions that need the link opened first, by their exact names:
// each turns the options into the arguments of one operation. The sends
// also take the device's network wait.
using LinkAction = bool (*)(clsAT&, const clsCmdLine&);
const std::map<std::string, LinkAction>& LinkActions() {
  static const std::map<std::string, LinkAction> actions = {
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
      {"status", [](clsAT& at, const clsCmdLine&) { return ShowModemStatus(at); }},
  };
  return actions;
}

// The shared queue's actions: no modem involved.
int DispatchQueue(const clsCmdLine& o) {
  if (o.Action() == "queue") {
    return Status(o.SMSText().empty() ? ShowQueue(o.MSISDN()) : ShowQueueEntry(std::stoll(o.SMSText())));
  }
  QueueSendRequest request;
  request.numbers = o.MSISDN();
  request.text = o.SMSText();
  request.keep_log = o.Action() == "sendlog";
  if (o.PortGiven()) request.device = o.DeviceName();
  return Status(QueueMessage(request));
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
  const HandOver handed = HandOverSend(SendRequestOf(o, LinkSetup{}));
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
  if (action == "queue" || (options.QueueOutput() && IsSend(action))) return DispatchQueue(options);
  const auto extra = ExtraActions().find(action);
  const auto link_action = LinkActions().find(action);
  const bool init = action == "init";
  if (!init && !IsSend(action) && link_action == LinkActions().end() && extra == ExtraActions().end()) {  // runs nothing; stdout stays as it was
    std::string names = "init, about, queue, send, sendlog";
    for (const auto& [name, run] : LinkActions()) names += ", " + name;
    for (const auto& [name, run] : ExtraActions()) names += ", " + name;
    Console->ReportProblem("unknown action \"" + action + "\" (the actions are " + names + ")");
    return kExitBadCommand;
  }
  // A listener that holds the device sends for us, PIN and network included.
  if (int status = 0; SentByListener(options, status)) return status;

  const LinkSetup setup = ReadLinkSetup(options.DeviceName(), IsSend(action));
  if (!setup.usable) return kExitActionFailed;
  if (setup.pin) {
    at.SetLinkCheck([setup, device = options.DeviceName()](clsAT& link) {
      return UnlockSimOnce(link, setup, device);
    });
  }
  if (extra != ExtraActions().end()) return extra->second.run(options, at, loop);  // the SIM PIN included
  if (init) {  // opens the port itself
    return Status(InitialiseModem(at, options.BaudRate(), options.StopBits()));
  }
  if (!at.OpenComm()) return kExitActionFailed;
  if (IsSend(action)) return Status(SendMessages(at, SendRequestOf(options, setup)));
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
  } catch (const ObjectError& error) {
    // A /quiet before the bad option holds: a quiet run never waits for ENTER.
    Console->SetOutput(options.ConsoleOutput());
    Console->ReportProblem(error.Description());  // stdout stays without a word
    return kExitBadCommand;
  }
  Console->SetOutput(options.ConsoleOutput());
  // A /ccode= that could not be stored fails a command that did all else.
  const auto stored = [&options](int status) {
    return status == kExitOk && options.SettingNotStored() ? kExitActionFailed : status;
  };
  if (const auto extra = ExtraActions().find(options.Action());
      waits_for_enter != nullptr && extra != ExtraActions().end())
    *waits_for_enter = extra->second.waits_for_enter;

  if (options.HelpOutput()) {
    Console->ConsolePrint(options.HelpText());
    return stored(kExitOk);
  }
  if (!options.VerifyOK()) {
    Console->ConsolePrint(options.ErrMsg());
    return kExitBadCommand;
  }

  PortTimers timers(loop);  // started after validation, killed after the action
  clsAT at(loop);  // released before the timers stop, closing the port
  at.SetDelay(static_cast<int16_t>(ConvertToInteger(options.Delay(), INT16_MIN, INT16_MAX, "clsCmdLine")));
  at.SetDeviceName(options.DeviceName());
  return stored(Dispatch(at, options, loop));
}
