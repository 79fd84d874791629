#include "serial/receive_buffer.h"

#include "serial/comm.h"
#include "serial/line_ends.h"

std::string RxBuffer;
int16_t SecondsTick = 0;

void ReceiveData(dwComm* comm, std::string_view text) {
  if (text.empty()) return;
  // Without a port there is no stream to continue: the chunk stands alone.
  LineEndNormaliser alone;
  (comm ? comm->LineEnds() : alone).Append(RxBuffer, text);
}

void ReceiveError(dwComm*, std::string_view) {}

void TickTimerProc() {
  if (SecondsTick < INT16_MAX) ++SecondsTick;
}
