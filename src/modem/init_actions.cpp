// The actions init and at.
#include "front/cmdline.h"
#include "front/console.h"
#include "modem/actions.h"
#include "modem/at.h"

// Sets the link speed and stop bits from the command line before InitPhone, then prints and
// returns whether it worked.
bool ActionInit(clsAT& at, clsCmdLine& options) {
  at.SetBaud(options.BaudRate());
  at.SetStopBits(options.StopBits());
  const bool ok = at.InitPhone();
  Console->ConsolePrint(ok ? "GSM Modem/phone IS initialised\r\n" : "GSM Modem/phone is NOT initialised\r\n");
  return ok;
}

bool ActionAt(clsAT& at, clsCmdLine& options) {
  at.SetWaitFor("OK");
  at.SetAT(options.SMSText());
  at.SetTerminator("\r");
  // SendATCommand returning 0 counts as success; any other value is reported as an error.
  const bool ok = at.SendATCommand() == 0;
  Console->ConsolePrint((ok ? "OK for " : "Error for ") + options.SMSText() + "\r\n");
  return ok;
}
