#pragma once
// What a run left in a profile file, read the way the program reads it.
#include <string>

#include "store/ini.h"

// The value of `key` in `section` of the profile file at `ini_path`; "" when
// the file, the section or the key is missing or the value is empty.
inline std::string ProfileValue(const std::string& ini_path, const std::string& section,
                                const std::string& key) {
  clsINI ini;
  ini.SetFileName(ini_path);
  std::string value;
  ini.ReadValue(section, key, value);
  return value;
}
