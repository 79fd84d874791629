#pragma once
// The receive buffer and the seconds clock: text from the modem with every
// line end made CR LF, and the count of one-second ticks.
#include <cstdint>
#include <string>
#include <string_view>

class LineEndNormaliser;

extern std::string RxBuffer;
extern int16_t SecondsTick;

// Appends a received chunk to RxBuffer with every line end made CR LF; a
// pair split over two chunks of one port's `stream` gives one CR LF. Without
// a stream the chunk stands alone.
void ReceiveData(LineEndNormaliser* stream, std::string_view text);
// Line errors are reported here and dropped.
void ReceiveError(std::string_view text);
// The one-second timer's callback; holds at 32767.
void TickTimerProc();
