#pragma once
// clsFile: appends records to the dated files of the "logs" folder beside
// the program, and reads a whole file. A call that fails says so by its
// result, and Problem() says what and why, for the caller to report.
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
  // A list or contact file the user names: a regular file of at most
  // kMostUserFileBytes (a FIFO or a device would block or never end), its
  // bytes unchanged but a UTF-8 byte-order mark at its start (an editor's
  // mark, not text). "" when it cannot be read, and then Problem() says why
  // (the system's reason, "not a regular file", or the limit it passes).
  static constexpr size_t kMostUserFileBytes = 1 << 20;
  std::string ReadFile(const std::string& FileName);

  // What the last call could not do and why, with the path ("cannot write
  // /x/logs/OutSMS_05Mar06.txt: Permission denied"); "" after a success.
  const std::string& Problem() const { return problem_; }

  // The log folder and the dated name of a log at a given moment;
  // "ddmmmyy" with English month names.
  static std::string LogFolder();
  static std::string LogFileName(LogKind typeoffile, std::time_t when);

 private:
  std::string problem_;
};
