// fake_modem: the test modem as a program of its own, for trying the
// program by hand. Prints the pty's slave path on stdout, then serves until
// stdin closes or a signal arrives.
//
//   fake_modem [--messages=N] [--contacts=N] [--memory=SM|ME] [--echo-off]
//              [--lf-only] [--delay=MS] [--silent] [--verbose]
// It answers at once unless --delay says otherwise; --silent never answers;
// --verbose lists the commands it received on stderr at the end.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/fake_modem.h"

namespace {

// A stored SMS-DELIVER in the 7-bit alphabet ("How are you?").
const char kDeliver[] = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";

struct Options {
  int messages = 0;
  int contacts = 0;
  std::string memory = "SM";
  bool echo = true;
  bool lf_only = false;
  int delay_ms = 0;
  bool silent = false;
  bool verbose = false;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* key) -> const char* {
      const std::string k = key;
      return arg.rfind(k, 0) == 0 ? argv[i] + k.size() : nullptr;
    };
    if (const char* v = value("--messages=")) {
      o.messages = std::atoi(v);
    } else if (const char* v = value("--contacts=")) {
      o.contacts = std::atoi(v);
    } else if (const char* v = value("--memory=")) {
      o.memory = v;
    } else if (const char* v = value("--delay=")) {
      o.delay_ms = std::atoi(v);
    } else if (arg == "--echo-off") {
      o.echo = false;
    } else if (arg == "--lf-only") {
      o.lf_only = true;
    } else if (arg == "--silent") {
      o.silent = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::cerr << "usage: fake_modem [--messages=N] [--contacts=N] [--memory=SM|ME] [--echo-off]\n"
                 "                  [--lf-only] [--delay=MS] [--silent] [--verbose]\n";
    return 2;
  }
  // Signals are taken through a descriptor; the modem's thread inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC);

  FakeModem modem;
  modem.SetEcho(options.echo);
  modem.SetLfOnly(options.lf_only);
  for (int i = 1; i <= options.messages; ++i) {
    modem.AddMessage(options.memory, i, MessageStatus::kUnread, kDeliver);
  }
  for (int i = 1; i <= options.contacts; ++i) {
    modem.AddContact(options.memory, i, "9123" + std::to_string(4000 + i), 129, "Name " + std::to_string(i));
  }
  if (options.silent) modem.AddFault("", Fault::Silence());
  if (options.delay_ms > 0) {
    modem.AddFault("", Fault::Delay(milliseconds(options.delay_ms)));
    modem.AddFault("", Fault::Delay(milliseconds(options.delay_ms)).AfterPdu());
  }

  std::cout << modem.SlavePath() << std::endl;

  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_fd, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) break;
    if (fds[0].revents != 0) {
      char buf[256];
      if (read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
    }
  }
  if (options.verbose) {
    for (const std::string& c : modem.Commands()) std::cerr << c << "\n";
  }
  return 0;
}
