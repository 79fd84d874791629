/*
 * Wraps the profile engine for the one file named by file_name_, turning each engine Status into a
 * bool result plus a text in last_error_. Every call first checks that a name is set, so a call on
 * an unnamed object fails without touching any file. last_error_ is set only on failure, so after
 * a success it still holds the text of an earlier failure.
 */
#include "store/ini.h"

#include "platform/file_io.h"
#include "store/profile.h"

bool clsINI::HasFileName() {
  if (!file_name_.empty()) return true;
  last_error_ = "No filename specified";
  return false;
}

void clsINI::RecordLastError(int code) {
  // The engine reports code 0 for a missing key, a missing section or an empty value, so those
  // failures all read as the generic text.
  last_error_ = code == 0 ? "An unknown error has occured" : platform::ErrorText(code);
}

void clsINI::RecordLastError(const profile::Status& status) {
  if (status.write_protected)
    last_error_ = "it allows no writes (no write permission in its mode), so it is left as it is";
  else
    RecordLastError(status.error);
}

bool clsINI::ReadValue(const std::string& section, const std::string& key, std::string& value) {
  if (!HasFileName()) return false;
  const profile::Status status = profile::ReadString(file_name_, section, key, value);
  if (!status.ok) RecordLastError(status.error);
  return status.ok;
}

bool clsINI::WriteValue(const std::string& section, const std::string& key, const std::string& value) {
  if (!HasFileName()) return false;
  const profile::Status status = profile::WriteString(file_name_, section, key, value);
  if (!status.ok) RecordLastError(status);
  return status.ok;
}

bool clsINI::ReadSection(const std::string& section, std::vector<std::string>& keys,
                         std::vector<std::string>& values) {
  if (!HasFileName()) return false;
  std::vector<profile::Entry> entries;
  const profile::Status status = profile::ReadSection(file_name_, section, entries);
  if (!status.ok) {
    RecordLastError(status.error);
    return false;
  }
  // The vectors are cleared only after a successful read, so a failed call leaves the caller's
  // contents as they were; keys and values stay aligned by index.
  keys.clear();
  values.clear();
  for (auto& [key, value] : entries) {
    keys.push_back(std::move(key));
    values.push_back(std::move(value));
  }
  return true;
}

bool clsINI::WriteSection(const std::string& section, const std::vector<std::string>& keys,
                          const std::vector<std::string>& values) {
  if (!HasFileName()) return false;
  // Checked before the file is touched, so a call with mismatched sizes never changes it.
  if (keys.size() != values.size()) {
    last_error_ = "Key array and Value array must be of the same size";
    return false;
  }
  std::vector<profile::Entry> entries;
  for (size_t i = 0; i < keys.size(); ++i) entries.emplace_back(keys[i], values[i]);
  const profile::Status status = profile::WriteSection(file_name_, section, entries);
  if (!status.ok) RecordLastError(status);
  return status.ok;
}

bool clsINI::Enum_SectionNames(std::vector<std::string>& names) {
  if (!HasFileName()) return false;
  const profile::Status status = profile::SectionNames(file_name_, names);
  if (!status.ok) RecordLastError(status.error);
  return status.ok;
}
