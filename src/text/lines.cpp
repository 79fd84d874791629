/*
 * Splits text at CR, LF or CR LF, without keeping the line ends.
 */
#include "text/lines.h"

namespace text {

std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = s.find_first_of("\r\n"); end != std::string_view::npos;
       end = s.find_first_of("\r\n", start)) {
    lines.emplace_back(s.substr(start, end - start));
    start = end + 1;
    if (s[end] == '\r' && start < s.size() && s[start] == '\n') ++start;  // CR LF is one line end
  }
  // The piece after the last line end is always added, so "" gives one empty line.
  lines.emplace_back(s.substr(start));
  return lines;
}

}  // namespace text
