#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

namespace {

// A closed or full stream drops the output, like a closed window; the
// caller learns that it did.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool StdTerminal::Write(std::string_view text) { return WriteAll(STDOUT_FILENO, text); }

void StdTerminal::WriteError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

Terminal::LineRead StdTerminal::ReadLine(std::string& line) {
  // Read byte by byte so nothing past the line is taken from a shared stdin.
  // CR LF, LF and a lone CR each end a line; the LF of a CR LF may come
  // with the next call.
  line.clear();
  bool any = false;
  for (;;) {
    char c;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return any ? LineRead::kLine : LineRead::kEnd;
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') continue;
    }
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      after_cr_ = true;
      break;
    }
    if (line.size() == kMaxInputLine) return LineRead::kTooLong;
    line += c;
  }
  return LineRead::kLine;
}

bool StdTerminal::IsTerminal() const { return ::isatty(STDOUT_FILENO) == 1; }
