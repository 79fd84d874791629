#include "platform/termination.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// Filled before the handlers are installed, only read by them.
char g_farewell[64];
size_t g_farewell_size = 0;

extern "C" void EndOnSignal(int signal_number) {
  size_t done = 0;
  while (done < g_farewell_size) {
    const ssize_t n = ::write(STDOUT_FILENO, g_farewell + done, g_farewell_size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::_exit(128 + signal_number);
}

}  // namespace

void EndOnTerminationSignals(std::string_view farewell) {
  g_farewell_size = std::min(farewell.size(), sizeof g_farewell - 1);
  std::copy_n(farewell.data(), g_farewell_size, g_farewell);

  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  // One ending at a time: the other signal waits while the first one ends.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace platform
