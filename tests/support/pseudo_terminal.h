#pragma once
// A pseudo-terminal pair in raw mode. The master is ours; the slave path is
// what a program opens as its serial port. We keep a slave descriptor open
// ourselves, so the master never sees a hang-up between the program's opens.
#include <string>

class PseudoTerminal {
 public:
  PseudoTerminal();  // raises std::runtime_error when no pty can be had
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slave_path() const { return slave_path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

// Sets a terminal to raw bytes: no echo, no line editing, no translation.
void MakeRaw(int fd);
