/*
 * Gives one test its own folder, made by mkdtemp under the system temporary directory and removed
 * with all its contents when the object dies. Put and Take write and read whole files in binary
 * mode by name inside it. Copying is deleted, so a single object owns the folder and removes it
 * once.
 */
#pragma once
// A fresh folder under /tmp for one test, removed afterwards, with helpers to
// put and take whole files.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvex-store-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX of the pattern's own buffer in place, which is why
    // pattern must be a writable string and not a literal.
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void Put(const std::string& name, const std::string& content) const {
    std::ofstream(File(name), std::ios::binary) << content;
  }
  std::string Take(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

 private:
  std::string path_;
};
