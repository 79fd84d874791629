#pragma once
// CommPort: the one serial driver object, present while a port is in use.
#include <memory>

#include "serial/comm.h"

struct Waitable;

extern std::unique_ptr<dwComm> CommPort;

// The 100 ms timer's callback (and the loop's receive event): polls
// CommPort when it exists. Never lets an error out.
void PollTimerProc();

// What the event loop waits on for a receive event: CommPort's device while
// it is open, else null.
const Waitable* CommPortWaitable();
