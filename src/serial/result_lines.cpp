#include "serial/result_lines.h"

namespace {

template <typename Match>
bool AnyCompleteLine(std::string_view text, Match match) {
  size_t start = 0;
  for (size_t end = text.find_first_of("\r\n"); end != std::string_view::npos;
       end = text.find_first_of("\r\n", start)) {
    if (match(text.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool IsErrorResultLine(std::string_view line) {
  return line == "ERROR" || line.starts_with("+CME ERROR:") || line.starts_with("+CMS ERROR:");
}

bool IsFinalResultLine(std::string_view line) { return line == "OK" || IsErrorResultLine(line); }

bool HasCompleteLine(std::string_view text, std::string_view line) {
  return AnyCompleteLine(text, [line](std::string_view l) { return l == line; });
}

bool HasCompleteLine(std::string_view text, bool (*match)(std::string_view)) {
  return AnyCompleteLine(text, match);
}
