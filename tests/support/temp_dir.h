#pragma once
// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at
// the end of its life, unless the running test has failed: then it is kept
// and its path printed, so the files can be looked at.
#include <string>
#include <string_view>
#include <vector>

class ScopedTempDir {
 public:
  explicit ScopedTempDir(std::string_view prefix = "quorvex-test");
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // `relative` joined to the folder.
  std::string Path(std::string_view relative) const;

  // File helpers, relative to the folder; parent folders are created.
  void WriteFile(std::string_view relative, std::string_view content) const;
  std::string ReadFile(std::string_view relative) const;  // "" when missing
  bool Exists(std::string_view relative) const;
  // Names in a sub-folder, sorted; empty when it does not exist.
  std::vector<std::string> List(std::string_view relative = "") const;

  // Keep the folder even when the test passes.
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};
