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
