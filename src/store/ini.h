#pragma once
// clsINI: keys of one profile (INI) file, read and written through our own
// profile engine (store/profile.h).
#include <string>
#include <vector>

#include "store/profile.h"

class clsINI {
 public:
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string name) { file_name_ = std::move(name); }
  const std::string& LastErrorDescription() const { return last_error_; }

  // True when the key holds a non-empty value, which lands in value (cut to
  // 254 characters); false otherwise, value untouched.
  bool ReadValue(const std::string& section, const std::string& key, std::string& value);
  bool WriteValue(const std::string& section, const std::string& key, const std::string& value);
  bool ReadSection(const std::string& section, std::vector<std::string>& keys,
                   std::vector<std::string>& values);
  bool WriteSection(const std::string& section, const std::vector<std::string>& keys,
                    const std::vector<std::string>& values);
  bool Enum_SectionNames(std::vector<std::string>& names);

 private:
  bool HasFileName();
  void RecordLastError(int code);
  void RecordLastError(const profile::Status& status);

  std::string file_name_;
  std::string last_error_;
};
