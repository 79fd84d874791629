#pragma once
// clsFile: appends records to the dated files of the "logs" folder beside
// the program, and reads a whole file. Failures are silent by design.
#include <cstdint>
#include <ctime>
#include <string>

class clsFile {
 public:
  // typeoffile 0 InSMS_, 1 OutSMS_, 2 SIMContacts_, 3 PhoneContacts_; any
  // other type writes nothing. content is followed by LF. True when it
  // was written: a reader that deletes what it logged must know.
  bool AppendTextFile(const std::string& content, int32_t typeoffile);
  // Whole file unchanged; "" when it cannot be read.
  std::string ReadFile(const std::string& FileName);

  // The log folder and the dated name of a log type at a given moment
  // ("" for an unknown type); "ddmmmyy" with English month names.
  static std::string LogFolder();
  static std::string LogFileName(int32_t typeoffile, std::time_t when);
};
