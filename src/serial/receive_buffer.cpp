/*
 * Keeps the modem text that the port callbacks feed, and the count of one-second ticks.
 */
#include "serial/receive_buffer.h"

#include "serial/line_ends.h"

std::string RxBuffer;
int16_t SecondsTick = 0;

void ReceiveData(LineEndNormaliser* stream, std::string_view text) {
  if (text.empty()) return;
  LineEndNormaliser alone;
  (stream ? *stream : alone).Append(RxBuffer, text);
}

void ReceiveError(std::string_view) {}

void TickTimerProc() {
  // Stops at INT16_MAX, so the count never wraps negative.
  if (SecondsTick < INT16_MAX) ++SecondsTick;
}
