#pragma once
// The folder that holds the running program: the profile file and the
// "logs" folder live there.
#include <string>

std::string ProgramFolder();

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
