#include "serial/comm_port.h"

#include "text/error.h"

std::unique_ptr<dwComm> CommPort;

void PollTimerProc() {
  if (!CommPort) return;
  // A failed read or event test, or a port closed under us: the next poll
  // tries again, and the exchange that waits simply times out.
  try {
    CommPort->Poll();
  } catch (const ObjectError&) {
  }
}

const Waitable* CommPortWaitable() { return CommPort ? CommPort->ReadyHandle() : nullptr; }
