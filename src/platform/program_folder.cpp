#include "platform/program_folder.h"

#include <unistd.h>

#include <climits>

#include "platform/file_io.h"

namespace {

std::string& Override() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string ProgramFolder() {
  if (!Override().empty()) return Override();
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return platform::FolderOf(std::string(buf, static_cast<size_t>(n)));
}

ScopedProgramFolder::ScopedProgramFolder(std::string folder) : previous_(Override()) {
  Override() = std::move(folder);
}

ScopedProgramFolder::~ScopedProgramFolder() { Override() = previous_; }
