#pragma once
// The data folder: where the profile file (quorvex.ini) and the "logs"
// folder live. Chosen once per run, in this order:
//   1. $QUORVEX_HOME when it is set and not empty (created, 0700, if missing);
//   2. the executable's folder when it holds a quorvex.ini or can be written,
//      so a copy unpacked anywhere keeps its files beside itself;
//   3. ${XDG_CONFIG_HOME:-$HOME/.config}/quorvex, created with mode 0700, for
//      an installed program in a folder the user cannot write.
#include <string>

std::string ProgramFolder();

// The name the program was started by (argv[0]), so a command line shown to
// the user runs the same program when pasted; "quorvex" when unknown.
std::string ProgramName();

// Tests point the program folder at a scratch folder for their lifetime.
class ScopedProgramFolder {
 public:
  explicit ScopedProgramFolder(std::string folder);
  ~ScopedProgramFolder();
  ScopedProgramFolder(const ScopedProgramFolder&) = delete;
  ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

 private:
  std::string previous_;
};
