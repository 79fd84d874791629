#pragma once
// clsSettings: the program's defaults in section "Defaults" of quorvex.ini
// beside the program. Nothing is cached: every get reads the file, every set
// writes it.
#include <cstdint>
#include <string>

class clsSettings {
 public:
  clsSettings();  // FileName = program folder + "/quorvex.ini"

  std::string DefaultPort() const;  // key "Port"; "" when absent
  void SetDefaultPort(const std::string& value);
  std::string CountryCode() const;  // key "CountryCode"; "" when absent
  void SetCountryCode(const std::string& value);
  // key "Color"; 7 when absent or empty. A fraction rounds half to even.
  // Raises ObjectError (type mismatch) when the stored text is not a number
  // or does not fit 32 bits.
  int32_t Color() const;
  void SetColor(int32_t value);
  // key "CmdLineView"; false when absent or empty. True/False or a number;
  // anything else raises ObjectError (type mismatch).
  bool CmdLineView() const;
  void SetCmdLineView(bool value);
  std::string Language() const;
  void SetLanguage(const std::string& value);
  // key "Parts": how many parts a long text may go out as; "" when absent.
  // The command line checks it as it checks /parts=.
  std::string Parts() const;

  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string name) { file_name_ = std::move(name); }

  // Any key of any section: the stored value, "" when absent.
  std::string ReadValue(const std::string& section, const std::string& key) const;
  // Any key of any section; the result of clsINI::WriteValue.
  bool WriteValue(const std::string& section, const std::string& key, const std::string& value);

 private:
  bool Read(const std::string& key, std::string& value) const;
  void Write(const std::string& key, const std::string& value);

  std::string file_name_;
};
