#pragma once
// How the program ends on an interrupt (Ctrl-C) or a termination request.
#include <string_view>

namespace platform {

// From now on SIGINT and SIGTERM end the process at once with status 128 +
// the signal (130, 143), after `farewell` (at most 63 bytes; the sequence
// that puts the terminal back) is written to stdout. The handler does
// nothing else, so it is safe wherever the signal lands: the work in hand
// stops between two steps, and every step leaves the files and the modem
// in a state that may be left (a message is deleted only after its record
// is written, a profile is replaced whole).
void EndOnTerminationSignals(std::string_view farewell);

}  // namespace platform
