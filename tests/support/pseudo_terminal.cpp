/*
 * Opens pseudo-terminal pairs. OpenPtyPair returns both descriptors and closes the master if a
 * later step fails. PseudoTerminal owns one pair for a fake device: it puts the slave in raw mode
 * and makes the master non-blocking, so reading an empty line returns at once.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("pseudo-terminal: ") + what + ": " + std::strerror(errno));
}

// Raw bytes: no echo, no line editing, no translation.
void MakeRaw(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return;
  ::cfmakeraw(&t);
  // A read on the slave returns as soon as one byte is there, with no timer.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

PtyPair OpenPtyPair() {
  PtyPair pair;
  pair.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pair.master < 0) Fail("posix_openpt");
  auto fail = [&](const char* what) {
    // errno is saved across close, so the message reports the error of the failed step.
    const int error = errno;
    ::close(pair.master);
    errno = error;
    Fail(what);
  };
  if (::grantpt(pair.master) != 0 || ::unlockpt(pair.master) != 0) fail("grantpt/unlockpt");
  char name[128];
  if (::ptsname_r(pair.master, name, sizeof name) != 0) fail("ptsname");
  pair.slave_path = name;
  pair.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pair.slave < 0) fail("open slave");
  return pair;
}

PseudoTerminal::PseudoTerminal() {
  PtyPair pair = OpenPtyPair();
  master_ = pair.master;
  slave_ = pair.slave;
  slave_path_ = std::move(pair.slave_path);
  // Terminal settings belong to the pair, not the descriptor, so a program that opens slave_path
  // gets raw mode too.
  MakeRaw(slave_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  ::close(slave_);
  CloseMaster();
}

void PseudoTerminal::CloseMaster() {
  // Resetting to -1 makes a second call, including the one from the destructor, do nothing.
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}
