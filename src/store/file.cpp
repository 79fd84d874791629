/*
 * Writes records to dated log files in a logs folder under the program folder, and reads user
 * files whole. AppendTextFile and ReadFile first clear problem_. When a step fails, they set it to
 * a message naming the path and the system's reason, so after either call Problem() describes that
 * call. AppendTextFile builds the path from LogFolder and LogFileName and creates the folder
 * before appending.
 */
#include "store/file.h"

#include <string_view>

#include "platform/file_io.h"
#include "platform/program_folder.h"
#include "store/dates.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string clsFile::LogFolder() { return ProgramFolder() + "/logs"; }

std::string clsFile::LogFileName(LogKind typeoffile, std::time_t when) {
  static constexpr const char* kPrefixes[] = {"InSMS_", "OutSMS_", "SIMContacts_", "PhoneContacts_",
                                                   "Reports_"};
  // Indexes kPrefixes by the enum's value, so the array's order must match LogKind's 0 to 4:
  // kReceived picks InSMS_, and kSent picks OutSMS_.
  return kPrefixes[static_cast<int>(typeoffile)] + FormatFileDate(when) + ".txt";
}

// The folder is addressed by its full path; the current directory never
// changes.
bool clsFile::AppendTextFile(const std::string& content, LogKind typeoffile) {
  problem_.clear();
  const std::string name = LogFileName(typeoffile, std::time(nullptr));
  const std::string folder = LogFolder();
  if (const int err = platform::MakeFolder(folder); err != 0) {
    problem_ = "cannot create the log folder " + folder + ": " + platform::ErrorText(err);
    return false;
  }
  const std::string path = folder + "/" + name;
  if (const int err = platform::AppendToFile(path, content + "\n"); err != 0) {
    problem_ = "cannot write " + path + ": " + platform::ErrorText(err);
    return false;
  }
  return true;
}

std::string clsFile::ReadFile(const std::string& FileName) {
  problem_.clear();
  std::string content;
  if (const int err = platform::ReadRegularFile(FileName, kMostUserFileBytes, content); err != 0) {
    const std::string why =
        err == platform::kFileTooLarge
            ? "larger than " + std::to_string(kMostUserFileBytes) + " bytes, the most a list or contact file may hold"
            : platform::ErrorText(err);
    problem_ = "cannot read " + (FileName.empty() ? std::string("a file without a name") : FileName) + ": " + why;
    return "";
  }
  // Only a mark at the very start is removed, and only once; every other byte is returned as read.
  if (content.starts_with(kByteOrderMark)) content.erase(0, kByteOrderMark.size());
  return content;
}
