/*
 * Writes the listener's output: events stamped with the local time to the console's print stream,
 * problems through its problem stream, and outside text flattened to one line.
 */
#include "service/service_output.h"

#include <cstdio>
#include <ctime>

#include "console/console.h"

namespace {

std::string LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's tm, not a shared static one. The 32-byte buffer holds the
  // 20-character stamp.
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &local);
  return text;
}

}  // namespace

void ServiceOutput::Event(std::string_view text) {
  console_.ConsolePrint(LocalTimeNow() + std::string(text) + "\n");
}

void ServiceOutput::Problem(std::string_view text) { console_.ReportProblem(text); }

void ServiceOutput::Problems(std::string_view lines) {
  // A last line without "\n" still counts, and empty lines are skipped: "x\n\ny" gives problems
  // "x" and "y".
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    if (line.starts_with("quorvex: ")) line.remove_prefix(9);
    if (!line.empty()) Problem(line);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
}

std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x20 and 0x7f become four-character escapes, so a line feed gives "\x0a". Bytes
    // from 0x80 up pass unchanged.
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    out += escaped;
  }
  return out;
}
