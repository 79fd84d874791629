// The operations behind init and at.
#include "console/console.h"
#include "modem/at.h"
#include "modem/operations.h"

bool InitialiseModem(clsAT& at, int32_t baud, const std::string& stop_bits) {
  at.SetBaud(baud);
  at.SetStopBits(stop_bits);
  const bool ok = at.InitPhone();
  Console->ConsolePrint(ok ? "GSM Modem/phone IS initialised\r\n" : "GSM Modem/phone is NOT initialised\r\n");
  return ok;
}

bool SendRawCommand(clsAT& at, const std::string& command) {
  at.SetWaitFor("OK");
  at.SetAT(command);
  at.SetTerminator("\r");
  const bool ok = at.SendATCommand() == 0;
  if (!ok) Console->ReportProblem(at.FailureReason());
  Console->ConsolePrint((ok ? "OK for " : "Error for ") + command + "\r\n");
  return ok;
}
