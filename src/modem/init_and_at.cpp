// The operations behind init and at.
#include "console/console.h"
#include "modem/at.h"
#include "modem/operations.h"
#include "serial/receive_buffer.h"
#include "text/lines.h"
#include "text/modem_errors.h"
#include "text/text.h"

namespace {

// What the modem answered to `command`, a line each: its information lines
// (the echo, empty lines and a bare OK or ERROR left out), and an error
// result with a number ("+CME ERROR: 10") followed by its meaning in words.
std::string ReplyLines(std::string_view reply, const std::string& command) {
  std::string out;
  const std::string echo = text::Trim(command, " \t");
  for (const std::string& raw : text::SplitLines(reply)) {
    const std::string line = text::Trim(raw, " \t");
    if (line.empty() || line == echo || line == "OK" || line == "ERROR") continue;
    const std::string_view meaning = text::ErrorLineMeaning(line);
    out += text::ShowControls(line) + (meaning.empty() ? "" : " (" + std::string(meaning) + ")") + "\n";
  }
  return out;
}

}  // namespace

bool InitialiseModem(clsAT& at, int32_t baud, const std::string& stop_bits) {
  at.SetBaud(baud);
  at.SetStopBits(stop_bits);
  const bool ok = at.InitPhone();
  Console->ConsolePrint(ok ? "GSM Modem/phone IS initialised\n" : "GSM Modem/phone is NOT initialised\n");
  return ok;
}

bool SendRawCommand(clsAT& at, const std::string& command) {
  at.SetWaitFor("OK");
  at.SetAT(command);
  at.SetTerminator("\r");
  const bool ok = at.SendATCommand() == 0;
  if (!ok) Console->ReportProblem(at.FailureReason());
  Console->ConsolePrint(ReplyLines(RxBuffer, command) + (ok ? "OK for " : "Error for ") + command + "\n");
  return ok;
}
