#pragma once
// Folder and file permissions do not stop root. Where the tests run as
// root, a test of a folder or file the program may not write runs the
// program as an unprivileged user instead, its folder handed over first.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/program.h"

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// Whether another user can reach the program's folder: every folder above
// it lets others pass (a TMPDIR of root's own would not).
inline bool OthersCanReach(const Program& program) {
  std::string path = program.folder();
  for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/')) {
    path.resize(slash);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

// Whether a test can take rights away from the program: we are no root, or
// we are and can run it as nobody.
inline bool CanRunUnprivileged(const Program& program) { return !RunningAsRoot() || OthersCanReach(program); }

// The options that run `program` without privileges: as nobody, owning its
// folder, when we are root; as ourselves otherwise. Call it once the files
// are in place (it hands over what is there now), then take the rights away.
inline RunOptions Unprivileged(const Program& program, RunOptions options = {}) {
  if (!RunningAsRoot()) return options;
  program.HandTo(kNobody, kNoGroup);
  return options.AsUser(kNobody, kNoGroup);
}

// A device anyone may open, such as the fake modem's line for a program
// that runs as nobody.
inline void OpenToAll(const std::string& path) { ::chmod(path.c_str(), 0666); }
