/*
 * Picks the data folder on the first call and caches it, while a ScopedProgramFolder can override
 * it at any time through a shared static string that ProgramFolder checks first. Creating folders
 * is best effort, so a failure shows up only when the folder is used. ProgramName takes the start
 * command from /proc.
 */
#include "platform/program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file_io.h"

namespace {

std::string& Override() {
  static std::string folder;
  return folder;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return platform::FolderOf(std::string(buf, static_cast<size_t>(n)));
}

std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (home.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
      home = entry->pw_dir;
  }
  return home.empty() ? "." : home;
}

// Creates the folder and any missing parents, each private to the user. A
// failure is left for the first read or write there to report.
void MakeFolders(const std::string& path) {
  // Starting the search at 1 keeps a leading slash from giving an empty part. For "/a/b" this
  // makes "/a" and then the whole "/a/b" once find returns npos. A part that already exists is
  // passed over.
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ChooseDataFolder() {
  if (std::string home = Environment("QUORVEX_HOME"); !home.empty()) {
    MakeFolders(home);
    return home;
  }
  const std::string beside = ExecutableFolder();
  if (IsFile(beside + "/quorvex.ini") || ::access(beside.c_str(), W_OK) == 0) return beside;
  // A relative XDG_CONFIG_HOME is ignored, as XDG base directories must be absolute.
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = HomeFolder() + "/.config";
  const std::string folder = config + "/quorvex";
  MakeFolders(folder);
  return folder;
}

}  // namespace

std::string ProgramFolder() {
  if (!Override().empty()) return Override();
  // The choice is made on the first call without an override and then kept; an override set later
  // still wins.
  static const std::string chosen = ChooseDataFolder();
  return chosen;
}

std::string ProgramName() {
  std::string command;
  if (platform::ReadWholeFile("/proc/self/cmdline", command) != 0) return "quorvex";
  // The arguments are separated by NUL bytes, so the first one ends at the first NUL.
  command = command.substr(0, command.find('\0'));
  return command.empty() ? "quorvex" : command;
}

// The prior override is saved, so nested scopes each restore the one they replaced.
ScopedProgramFolder::ScopedProgramFolder(std::string folder) : previous_(Override()) {
  Override() = std::move(folder);
}

ScopedProgramFolder::~ScopedProgramFolder() { Override() = previous_; }
