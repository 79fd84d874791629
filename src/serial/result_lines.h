#pragma once
// The lines of modem text that end an AT exchange. A final result counts
// only as a line of its own, so a phonebook entry or message text that merely
// holds "OK" or "ERROR" never ends a wait.
#include <string_view>

// "ERROR", "+CME ERROR: n" or "+CMS ERROR: n".
bool IsErrorResultLine(std::string_view line);
// "OK" or an error line.
bool IsFinalResultLine(std::string_view line);

// True when `text` holds a complete line (one that a CR or LF ends) equal to
// `line`, or, with the second form, one that `match` accepts.
bool HasCompleteLine(std::string_view text, std::string_view line);
bool HasCompleteLine(std::string_view text, bool (*match)(std::string_view));
