// fake_modem: the test modem as a program of its own, for trying the
// program by hand or from a script. Prints the pty's slave path on stdout,
// then serves until a signal arrives or, when stdin is a terminal, until
// stdin closes (Ctrl-D). Run in the background of a script, where stdin is
// not a terminal, it serves until SIGINT or SIGTERM.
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

constexpr const char* kUsage =
    "usage: fake_modem [options]\n"
    "A GSM modem on a pseudo-terminal. Prints the terminal's path, then answers\n"
    "AT commands in PDU mode until Ctrl-D (stdin a terminal), SIGINT or SIGTERM.\n"
    "\n"
    "  --link PATH      also make PATH a symbolic link to the terminal, the same\n"
    "                   path on every run (an old link there is replaced; it is\n"
    "                   removed again at the end)\n"
    "  --messages=N     N unread messages stored (index 1 to N)\n"
    "  --contacts=N     N phonebook entries stored (index 1 to N)\n"
    "  --memory=SM|ME   the memory that holds them (default SM)\n"
    "  --echo-off       start with echo off (as after ATE0)\n"
    "  --lf-only        end reply lines with LF alone\n"
    "  --delay=MS       wait MS milliseconds before each reply\n"
    "  --silent         never answer\n"
    "  --verbose        list the commands received on stderr at the end\n"
    "  --help           this text\n";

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
  bool help = false;
  std::string link;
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
    } else if (const char* v = value("--link=")) {
      o.link = v;
    } else if (arg == "--link" && i + 1 < argc) {
      o.link = argv[++i];
    } else if (arg == "--echo-off") {
      o.echo = false;
    } else if (arg == "--lf-only") {
      o.lf_only = true;
    } else if (arg == "--silent") {
      o.silent = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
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
    std::cerr << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  // Signals are taken through a descriptor; the modem's thread inherits the
  // mask. A shell starts background jobs with SIGINT ignored, and an ignored
  // signal never reaches the descriptor: take it back first.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    signal(s, SIG_DFL);
    sigaddset(&signals, s);
  }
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
  if (std::string why; !options.link.empty() && !PointLinkAt(options.link, modem.SlavePath(), why)) {
    std::cerr << "fake_modem: " << why << "\n";
    return 1;
  }

  std::cout << modem.SlavePath() << std::endl;

  // Only a terminal's end of input means "stop": a script's background job
  // has /dev/null there, which would end the modem at once.
  const bool watch_stdin = ::isatty(STDIN_FILENO) == 1;
  pollfd fds[2] = {{signal_fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    if (poll(fds, watch_stdin ? 2 : 1, -1) < 0) continue;
    if (fds[0].revents != 0) break;
    if (watch_stdin && fds[1].revents != 0) {
      char buf[256];
      if (read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
    }
  }
  if (!options.link.empty()) RemoveLinkTo(options.link, modem.SlavePath());
  if (options.verbose) {
    for (const std::string& c : modem.Commands()) std::cerr << c << "\n";
  }
  return 0;
}
