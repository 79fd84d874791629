#include "store/file.h"

#include "platform/file_io.h"
#include "platform/program_folder.h"
#include "store/dates.h"

std::string clsFile::LogFolder() { return ProgramFolder() + "/logs"; }

std::string clsFile::LogFileName(LogKind typeoffile, std::time_t when) {
  static constexpr const char* kPrefixes[] = {"InSMS_", "OutSMS_", "SIMContacts_", "PhoneContacts_",
                                                   "Reports_"};
  return kPrefixes[static_cast<int>(typeoffile)] + FormatFileDate(when) + ".txt";
}

// Every failure is silent: a record that cannot be written is dropped. The
// folder is addressed by its full path; the current directory never changes.
bool clsFile::AppendTextFile(const std::string& content, LogKind typeoffile) {
  const std::string name = LogFileName(typeoffile, std::time(nullptr));
  const std::string folder = LogFolder();
  (void)platform::MakeFolder(folder);
  last_error_ = platform::AppendToFile(folder + "/" + name, content + "\n");
  return last_error_ == 0;
}

std::string clsFile::ReadFile(const std::string& FileName) {
  std::string content;
  if (platform::ReadWholeFile(FileName, content) != 0) return "";
  return content;
}
