#pragma once
// clsFile: appends records to the dated files of the "logs" folder beside
// the program, and reads a whole file. Failures are silent by design.
#include <cstdint>
#include <ctime>
#include <string>

// The dated log files: InSMS_, OutSMS_, SIMContacts_, PhoneContacts_,
// Reports_ (status reports).
enum class LogKind { kReceived = 0, kSent = 1, kSimContacts = 2, kPhoneContacts = 3, kReports = 4 };

class clsFile {
 public:
  // content is followed by LF. True when it was written: a reader that
  // deletes what it logged must know.
  bool AppendTextFile(const std::string& content, LogKind typeoffile);
  // Why the last append failed (an errno value); 0 after a success.
  int LastError() const { return last_error_; }
  // Whole file unchanged; "" when it cannot be read.
  std::string ReadFile(const std::string& FileName);

  // The log folder and the dated name of a log at a given moment;
  // "ddmmmyy" with English month names.
  static std::string LogFolder();
  static std::string LogFileName(LogKind typeoffile, std::time_t when);

 private:
  int last_error_ = 0;
};
