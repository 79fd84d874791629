// EndOnTerminationSignals in a child process of its own: the signal ends it
// with 128 + its number, and the farewell is all it still writes.
#include "platform/termination.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// Reads the pipe until `until` has come or the pipe closes.
std::string ReadUntil(int fd, const std::string& until) {
  std::string text;
  char buffer[256];
  while (text.find(until) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

TEST(TerminationTest, SignalWritesTheFarewellAndEndsWithItsStatus) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      platform::EndOnTerminationSignals("\x1b[0m\r\n");
      (void)::write(STDOUT_FILENO, "ready\n", 6);
      for (;;) ::pause();  // a program busy with anything
    }
    ::close(out[1]);
    ASSERT_EQ(ReadUntil(out[0], "ready\n"), "ready\n");
    ::kill(pid, signal_number);
    const std::string rest = ReadUntil(out[0], "never");
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(out[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);  // 130, 143
    EXPECT_EQ(rest, "\x1b[0m\r\n");
  }
}

}  // namespace
