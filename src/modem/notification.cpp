/*
 * Turns a "+CMTI:" or "+CDSI:" line into its kind, memory in capitals and index.
 */
#include "modem/notification.h"

#include <charconv>

#include "text/text.h"

std::optional<Notification> ParseNotification(std::string_view line) {
  Notification n;
  if (line.starts_with("+CMTI:")) {
    n.kind = Notification::Kind::kMessage;
  } else if (line.starts_with("+CDSI:")) {
    n.kind = Notification::Kind::kReport;
  } else {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(6);
  // The last comma splits memory from index, so any fields before it stay in the memory text.
  const size_t comma = rest.rfind(',');
  if (comma == std::string_view::npos) return std::nullopt;
  n.memory = text::ToUpperAscii(text::Trim(rest.substr(0, comma), " \t\""));
  const std::string index = text::Trim(rest.substr(comma + 1), " \t");
  const char* end = index.data() + index.size();
  const auto [ptr, ec] = std::from_chars(index.data(), end, n.index);
  // The index must be the whole trimmed tail: a non-negative decimal that fits an int.
  if (n.memory.empty() || index.empty() || ec != std::errc() || ptr != end || n.index < 0)
    return std::nullopt;
  return n;
}
