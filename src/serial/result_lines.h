#pragma once
// The lines of modem text that end an AT exchange. A final result counts
// only as a line of its own, so a phonebook entry or message text that merely
// holds "OK" or "ERROR" never ends a wait.
#include <cstddef>
#include <string>
#include <string_view>

// "ERROR", "+CME ERROR: n" or "+CMS ERROR: n".
bool IsErrorResultLine(std::string_view line);
// "OK" or an error line.
bool IsFinalResultLine(std::string_view line);

// Watches the text of one exchange as it grows for the awaited reply and for
// an error line. A final result waited for ("OK") counts as a complete line
// (one a CR or LF ends) of its own; anything else (the ">" prompt, "+CMGS:")
// wherever it stands. Whichever of the two comes first in the text decides:
// "ERROR" then "OK" is an error. Each byte is looked at once, so a long
// listing, or a line that never ends, costs no more than reading it.
class ReplyScanner {
 public:
  enum class Found { kNothing, kReply, kError };

  explicit ReplyScanner(std::string wait_for);

  // `text` is what the earlier passes saw with more appended.
  Found Scan(std::string_view text);

 private:
  size_t FindAnywhere(std::string_view text) const;

  std::string wait_for_;
  bool whole_line_;
  size_t lines_done_ = 0;  // where the first line not yet complete starts
  size_t searched_ = 0;    // how much of the text the earlier passes covered
};
