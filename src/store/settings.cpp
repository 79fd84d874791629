/*
 * Reads and writes the program's defaults through a fresh clsINI per call, pointed at file_name_,
 * so SetFileName takes effect on the next call and nothing is cached. Typed getters read text and
 * convert it, raising ObjectError with kTypeMismatch when the text does not fit. Setters write the
 * text form that the getter reads back. Only writes set problem_.
 */
#include "store/settings.h"

#include <cmath>
#include <limits>

#include "text/error.h"
#include "platform/program_folder.h"
#include "store/ini.h"
#include "text/number.h"
#include "text/numeric.h"
#include "text/text.h"

namespace {

constexpr const char* kSection = "Defaults";
constexpr int32_t kDefaultColor = 7;

[[noreturn]] void RaiseTypeMismatch() {
  throw ObjectError(kTypeMismatch, "clsSettings", "Type mismatch");
}

// A stored number in the grammar the command line reads; anything else,
// infinity included, is a type mismatch.
double StoredNumber(const std::string& stored) {
  const auto number = text::ReadNumber(stored);
  if (!number || !std::isfinite(*number)) RaiseTypeMismatch();
  return *number;
}

}  // namespace

clsSettings::clsSettings() : file_name_(ProgramFolder() + "/quorvex.ini") {}

bool clsSettings::Read(const std::string& key, std::string& value) const {
  clsINI ini;
  ini.SetFileName(file_name_);
  // Uses section kSection. Returns false for an absent key, an empty value or an unreadable file,
  // and the getters treat all three alike.
  return ini.ReadValue(kSection, key, value);
}

bool clsSettings::Write(const std::string& key, const std::string& value) {
  return WriteValue(kSection, key, value);
}

std::string clsSettings::ReadValue(const std::string& section, const std::string& key) const {
  clsINI ini;
  ini.SetFileName(file_name_);
  std::string value;
  // The result is ignored: value starts empty and clsINI leaves it untouched on failure, so any
  // failure gives "".
  ini.ReadValue(section, key, value);
  return value;
}

bool clsSettings::WriteValue(const std::string& section, const std::string& key,
                             const std::string& value) {
  clsINI ini;
  ini.SetFileName(file_name_);
  if (ini.WriteValue(section, key, value)) {
    problem_.clear();
    return true;
  }
  problem_ = "cannot write " + file_name_ + ": " + ini.LastErrorDescription();
  return false;
}

std::string clsSettings::DefaultPort() const {
  std::string value;
  Read("Port", value);
  return value;
}

bool clsSettings::SetDefaultPort(const std::string& value) { return Write("Port", value); }

std::string clsSettings::CountryCode() const {
  std::string value;
  Read("CountryCode", value);
  return value;
}

bool clsSettings::SetCountryCode(const std::string& value) { return Write("CountryCode", value); }

int32_t clsSettings::Color() const {
  std::string stored;
  if (!Read("Color", stored)) return kDefaultColor;
  try {
    // ConvertToInteger's own ObjectError is replaced by one with source clsSettings. Because
    // RaiseTypeMismatch is [[noreturn]], the function may end in the catch without a return.
    return static_cast<int32_t>(ConvertToInteger(stored, INT32_MIN, INT32_MAX, "clsSettings"));
  } catch (const ObjectError&) {
    RaiseTypeMismatch();  // out of range too: the stored value is no colour
  }
}

bool clsSettings::SetColor(int32_t value) { return Write("Color", std::to_string(value)); }

bool clsSettings::CmdLineView() const {
  std::string stored;
  if (!Read("CmdLineView", stored)) return false;
  // Matches true and false without regard to case, so "TRUE" works, and so does "False" as
  // SetCmdLineView writes it. Any other text must parse as a finite number.
  const std::string word = text::ToLowerAscii(text::Trim(stored));
  if (word == "true") return true;
  if (word == "false") return false;
  return StoredNumber(stored) != 0;  // no rounding: 0.4 is true
}

bool clsSettings::SetCmdLineView(bool value) { return Write("CmdLineView", value ? "True" : "False"); }

std::string clsSettings::Language() const {
  std::string value;
  Read("Language", value);
  return value;
}

bool clsSettings::SetLanguage(const std::string& value) { return Write("Language", value); }

std::string clsSettings::Parts() const {
  std::string value;
  Read("Parts", value);
  return value;
}
