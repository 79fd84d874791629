#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed stream drops output, like a closed window
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void StdTerminal::Write(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

void StdTerminal::WriteError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

bool StdTerminal::ReadLine(std::string& line) {
  // Read byte by byte so nothing past the line is taken from a shared stdin.
  line.clear();
  bool any = false;
  for (;;) {
    char c;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return any;
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool StdTerminal::IsTerminal() const { return ::isatty(STDOUT_FILENO) == 1; }
