#pragma once
// A pseudo-terminal pair in raw mode. The master is ours; the slave path is
// what a program opens as its serial port. We keep a slave descriptor open
// ourselves, so the master never sees a hang-up between the program's opens.
#include <string>

// Both ends of a fresh pseudo-terminal, close-on-exec and not made anyone's
// controlling terminal. The caller owns and closes them.
struct PtyPair {
  int master = -1;
  int slave = -1;
  std::string slave_path;
};
// Raises std::runtime_error, having closed whatever it opened, on failure.
PtyPair OpenPtyPair();

class PseudoTerminal {
 public:
  PseudoTerminal();  // raises std::runtime_error when no pty can be had
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }  // -1 once closed
  // The far end goes away: the line hangs up.
  void CloseMaster();
  int slave() const { return slave_; }
  const std::string& slave_path() const { return slave_path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};
