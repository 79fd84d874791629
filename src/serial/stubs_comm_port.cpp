// STUB until the serial driver lands.
#include "serial/comm_port.h"
#include "serial/receive_buffer.h"

std::unique_ptr<dwComm> CommPort;
std::string RxBuffer;
int16_t SecondsTick = 0;

void PollTimerProc() {}
const Waitable* CommPortWaitable() { return nullptr; }
// Appends the text as it came, without making its line ends CR LF.
void ReceiveData(dwComm*, std::string_view text) { RxBuffer += text; }
void ReceiveError(dwComm*, std::string_view) {}
void TickTimerProc() {
  // Stops counting at 32767, the int16_t maximum.
  if (SecondsTick < 32767) ++SecondsTick;
}
