#pragma once
// clsSettings: the program's defaults in section "Defaults" of quorvex.ini
// beside the program. Nothing is cached: every get reads the file, every set
// writes it and says whether it could; Problem() then says why.
#include <cstdint>
#include <string>

class clsSettings {
 public:
  clsSettings();  // FileName = program folder + "/quorvex.ini"

  std::string DefaultPort() const;  // key "Port"; "" when absent
  bool SetDefaultPort(const std::string& value);
  std::string CountryCode() const;  // key "CountryCode"; "" when absent
  bool SetCountryCode(const std::string& value);
  // key "Color"; 7 when absent or empty. A fraction rounds half to even.
  // Raises ObjectError (type mismatch) when the stored text is not a number
  // or does not fit 32 bits.
  int32_t Color() const;
  bool SetColor(int32_t value);
  // key "CmdLineView"; false when absent or empty. True/False or a number;
  // anything else raises ObjectError (type mismatch).
  bool CmdLineView() const;
  bool SetCmdLineView(bool value);
  std::string Language() const;
  bool SetLanguage(const std::string& value);
  // key "Parts": how many parts a long text may go out as; "" when absent.
  // The command line checks it as it checks /parts=.
  std::string Parts() const;

  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string name) { file_name_ = std::move(name); }

  // Any key of any section: the stored value, "" when absent.
  std::string ReadValue(const std::string& section, const std::string& key) const;
  // Any key of any section; the result of clsINI::WriteValue.
  bool WriteValue(const std::string& section, const std::string& key, const std::string& value);

  // Why the last write failed, with the file's path ("cannot write
  // /x/quorvex.ini: Permission denied"); "" after a write that worked.
  const std::string& Problem() const { return problem_; }

 private:
  bool Read(const std::string& key, std::string& value) const;
  bool Write(const std::string& key, const std::string& value);

  std::string file_name_;
  std::string problem_;
};
