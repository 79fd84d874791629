#include "serial/receive_buffer.h"

#include "serial/line_ends.h"

std::string RxBuffer;
int16_t SecondsTick = 0;

namespace {

// One stream of modem text, so one normaliser for the run.
LineEndNormaliser line_ends;

}  // namespace

void ReceiveData(dwComm*, std::string_view text) {
  if (text.empty()) return;
  line_ends.Append(RxBuffer, text);
}

void ReceiveError(dwComm*, std::string_view) {}

void TickTimerProc() {
  if (SecondsTick < INT16_MAX) ++SecondsTick;
}
