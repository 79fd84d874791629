/*
 * Turns SIGTERM and SIGINT into a self-pipe event. The handler records the first signal in a
 * global flag and writes a byte to the pipe whose read end is the waitable handle. Because the
 * flag and descriptor are globals, only one instance can work at a time.
 */
#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

volatile sig_atomic_t g_raised = 0;
volatile sig_atomic_t g_write_fd = -1;
struct sigaction g_previous_term;
struct sigaction g_previous_int;

// Only async-signal-safe calls: a flag and one byte into the pipe.
void OnStopSignal(int number) {
  const int saved = errno;
  if (g_raised == 0) g_raised = number;
  const char byte = 1;
  // The write end is non-blocking, so when the pipe is full the byte is dropped rather than
  // stalling the handler; the pipe is already readable then.
  if (g_write_fd >= 0) [[maybe_unused]] ssize_t n = ::write(g_write_fd, &byte, 1);
  errno = saved;
}

}  // namespace

std::unique_ptr<StopSignals> StopSignals::Take(int& error) {
  error = 0;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = errno;
    return nullptr;
  }
  g_raised = 0;
  g_write_fd = fds[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // files and sockets go on; the pipe wakes the loop
  ::sigaction(SIGTERM, &action, &g_previous_term);
  ::sigaction(SIGINT, &action, &g_previous_int);
  return std::unique_ptr<StopSignals>(new StopSignals(fds[0], fds[1]));
}

StopSignals::StopSignals(int read_fd, int write_fd) : write_fd_(write_fd) { handle_.fd = read_fd; }

StopSignals::~StopSignals() {
  ::sigaction(SIGTERM, &g_previous_term, nullptr);
  ::sigaction(SIGINT, &g_previous_int, nullptr);
  g_write_fd = -1;
  ::close(write_fd_);
  ::close(handle_.fd);
}

void StopSignals::Drain() {
  char buf[64];
  // The read end is non-blocking too, so this loop ends once the pipe is empty.
  while (::read(handle_.fd, buf, sizeof buf) > 0) {
  }
}

int StopSignals::Raised() const { return g_raised; }

}  // namespace platform
