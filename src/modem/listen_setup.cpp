/*
 * Runs the opening exchange of a listen. Each command gets five seconds and must end in OK. The
 * first failure stops the sequence and leaves its description in the setup's problem. The
 * notification command is tried only after the first three succeed, and its failure leaves ready
 * set.
 */
#include "modem/listen_setup.h"

#include "modem/at.h"
#include "modem/notification.h"
#include "serial/receive_buffer.h"
#include "serial/result_lines.h"
#include "text/lines.h"
#include "text/modem_errors.h"

namespace {

constexpr int16_t kSetupSeconds = 5;

// True on OK; else `problem` says how the command ended.
bool Ask(clsAT& at, const std::string& command, std::string& problem) {
  at.SetAT(command);
  at.SetWaitFor("OK");
  at.SetTerminator("\r");
  at.SetTimeLimit(kSetupSeconds);
  const int16_t result = at.SendATCommand();
  if (result == 0) return true;
  // A result of -2 is reported as no answer; any other nonzero result as an error reply.
  if (result == -2) {
    problem = command + ": no answer";
    return false;
  }
  // The last error result line in the reply is quoted, or a plain "ERROR" when there is none.
  std::string line = "ERROR";
  for (const std::string& l : text::SplitLines(RxBuffer))
    if (IsErrorResultLine(l)) line = l;
  const std::string_view meaning = text::ErrorLineMeaning(line);
  problem = command + ": " + line + (meaning.empty() ? "" : " (" + std::string(meaning) + ")");
  return false;
}

}  // namespace

ListenSetup PrepareToListen(clsAT& at) {
  ListenSetup setup;
  for (const char* command : {"AT", "ATE0", "AT+CMGF=0"})
    if (!Ask(at, command, setup.problem)) return setup;
  setup.ready = true;
  setup.notifications = Ask(at, kNotifyCommand, setup.problem);
  return setup;
}
