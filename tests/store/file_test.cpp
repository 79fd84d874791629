// clsFile and the date texts: dated log names, appends, whole-file reads.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/program_folder.h"
#include "support/temp_dir.h"
#include "store/dates.h"
#include "store/file.h"

namespace {

// Builds a time_t from local calendar fields for the date tests; tm_isdst of -1 lets mktime work
// out daylight saving, so the given hour is the wall-clock hour in either season.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Dates use English month abbreviations and two-digit years: 5 March 2006 becomes 05Mar06, and the
// record time of 11 December 2005 reads 2005-Dec-11 18:15:00.
TEST(DatesTest, EnglishMonthsInFixedOrder) {
  const std::time_t march = LocalTime(2006, 3, 5, 0, 0, 1);
  const std::time_t december = LocalTime(2005, 12, 11, 18, 15, 0);
  EXPECT_EQ(FormatFileDate(march), "05Mar06");
  EXPECT_EQ(FormatFileDate(LocalTime(1999, 12, 31, 23, 59, 59)), "31Dec99");
  EXPECT_EQ(FormatRecordTime(december), "2005-Dec-11 18:15:00");
  EXPECT_EQ(FormatGeneralDateTime(december), "12/11/05 18:15:00");  // the "C" locale's %x %X
}

// Every kind has its own prefix followed by the same file date, so one kind's entries for one day
// share one file.
TEST(LogNameTest, OneNamePerTypeAndDay) {
  const std::time_t when = LocalTime(2006, 3, 5, 12, 0, 0);
  const struct {
    LogKind type;
    const char* name;
  } cases[] = {
      {LogKind::kReceived, "InSMS_05Mar06.txt"},
      {LogKind::kSent, "OutSMS_05Mar06.txt"},
      {LogKind::kSimContacts, "SIMContacts_05Mar06.txt"},
      {LogKind::kPhoneContacts, "PhoneContacts_05Mar06.txt"},
      {LogKind::kReports, "Reports_05Mar06.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(clsFile::LogFileName(c.type, when), c.name) << c.name;
}

// Points the program folder at a fresh temporary folder, so clsFile's logs land in its logs
// subfolder; start_ is declared first and so is taken before the folder is made.
class LogFileTest : public ::testing::Test {
 protected:
  // The log of a type, found in the folder: it carries the date of the day
  // the test began or, when the test ran across midnight, of today.
  std::string LogOf(LogKind type) const {
    // Two candidate names, for the day the test began and for today, because a run across midnight
    // writes a file dated the next day.
    const std::string names[] = {clsFile::LogFileName(type, start_),
                                 clsFile::LogFileName(type, std::time(nullptr))};
    for (const std::string& listed : dir.List("logs")) {
      if (listed == names[0] || listed == names[1]) return dir.ReadFile("logs/" + listed);
    }
    ADD_FAILURE() << "no " << names[0] << " in the log folder";
    return {};
  }

  const std::time_t start_ = std::time(nullptr);
  ScopedTempDir dir;
  ScopedProgramFolder folder{dir.path()};
  clsFile file;
};

TEST_F(LogFileTest, AppendsCreateTheFolderAndShareOneFilePerDay) {
  EXPECT_EQ(clsFile::LogFolder(), dir.path() + "/logs");
  file.AppendTextFile("\"first\",\"1\"", LogKind::kSent);
  file.AppendTextFile("second\n", LogKind::kSent);  // its own line end leaves an empty line
  EXPECT_EQ(LogOf(LogKind::kSent), "\"first\",\"1\"\nsecond\n\n");
  file.AppendTextFile("in", LogKind::kReceived);
  EXPECT_EQ(LogOf(LogKind::kReceived), "in\n");
}

TEST_F(LogFileTest, AppendingLeavesTheCurrentDirectoryAlone) {
  const auto before = std::filesystem::current_path();
  file.AppendTextFile("a", LogKind::kSimContacts);
  file.AppendTextFile("b", LogKind::kPhoneContacts);  // the folder exists now
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(LogOf(LogKind::kPhoneContacts), "b\n");
}

TEST_F(LogFileTest, ReadFileGivesTheContentUnchangedButALeadingByteOrderMark) {
  // Only a mark at the very start is dropped; the one at the end of the last case stays as bytes.
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* label;
    const char* name;
    std::string content;
    std::string read;
  } cases[] = {
      {"empty file", "empty.txt", "", ""},
      {"last line end kept", "list.txt", "6591234567\r\n6597654321\r\n", "6591234567\r\n6597654321\r\n"},
      {"bytes as they are", "raw.txt", std::string("a\0b\n\r\xFF", 6), std::string("a\0b\n\r\xFF", 6)},
      {"an editor's mark is no text", "bom.txt", bom + "91234567\n" + bom, "91234567\n" + bom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    dir.WriteFile(c.name, c.content);
    EXPECT_EQ(file.ReadFile(dir.Path(c.name)), c.read);
    // Each successful read leaves Problem empty.
    EXPECT_EQ(file.Problem(), "");
  }
  const struct {
    std::string name;
    std::string problem;
  } failures[] = {
      {dir.Path("missing.txt"), "cannot read " + dir.Path("missing.txt") + ": No such file or directory"},
      {dir.path(), "cannot read " + dir.path() + ": not a regular file"},
      {"", "cannot read a file without a name: No such file or directory"},
  };
  // A failed read gives an empty string, and Problem names the path, or says it has none, followed
  // by the system reason, or by "not a regular file" for a folder.
  for (const auto& f : failures) {
    EXPECT_EQ(file.ReadFile(f.name), "");
    EXPECT_EQ(file.Problem(), f.problem);
  }
}

TEST_F(LogFileTest, AppendThatCannotBeWrittenSaysWhereAndWhy) {
  // A plain file named logs blocks the folder, so the append reports false with the folder path
  // and the system reason.
  dir.WriteFile("logs", "a file where the folder should be");
  EXPECT_FALSE(file.AppendTextFile("lost", LogKind::kSent));
  EXPECT_EQ(file.Problem(), "cannot create the log folder " + dir.Path("logs") + ": Not a directory");
}

}  // namespace
