#pragma once
// clsFile: appends records to the dated files of the "logs" folder beside
// the program, and reads a whole file. Failures are silent by design.
#include <cstdint>
#include <ctime>
#include <string>

// The dated log files: InSMS_, OutSMS_, SIMContacts_, PhoneContacts_.
enum class LogKind { kReceived = 0, kSent = 1, kSimContacts = 2, kPhoneContacts = 3 };

class clsFile {
 public:
  // content is followed by CR LF. True when it was written: a reader that
  // deletes what it logged must know.
  bool AppendTextFile(const std::string& content, LogKind typeoffile);
  // Whole file unchanged; "" when it cannot be read.
  std::string ReadFile(const std::string& FileName);
  // A list or contact file the user names: a regular file of at most
  // kMostUserFileBytes. Empty when it was read, else why not (the system's
  // reason, "not a regular file", or the limit it passes).
  static constexpr size_t kMostUserFileBytes = 1 << 20;
  std::string ReadUserFile(const std::string& FileName, std::string& content);

  // The log folder and the dated name of a log at a given moment;
  // "ddmmmyy" with English month names.
  static std::string LogFolder();
  static std::string LogFileName(LogKind typeoffile, std::time_t when);
};
