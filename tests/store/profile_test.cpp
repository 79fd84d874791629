// The profile engine through clsINI: reads of hand-written files, in-place
// writes that keep the rest of the file, and the failure texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "store/ini.h"

namespace {

// One read case: a null file means quorvex.ini is deleted and not rewritten; a nullopt expectation
// means ReadValue returns false, leaves the output string as it was and sets an error description.
struct ReadCase {
  const char* label;
  const char* file;  // nullptr: no file at all
  const char* section;
  const char* key;
  std::optional<std::string> expected;  // nullopt: ReadValue gives false
};

// Each test gets a fresh temporary folder with clsINI aimed at quorvex.ini inside it; no file
// exists until a case writes one.
class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() { ini.SetFileName(dir.Path("quorvex.ini")); }

  ScopedTempDir dir;
  clsINI ini;
};

TEST_F(ProfileTest, ReadsHandWrittenFiles) {
  // ReadValue keeps at most 254 characters: a 300-character value comes back as its first 254.
  const std::string long_value(300, 'x');
  const std::string long_file = "[A]\nk=" + long_value + "\n";
  std::string wide_value;  // 300 two-byte characters
  for (int i = 0; i < 300; ++i) wide_value += "\xC3\xA9";
  const std::string wide_file = "[A]\nk=" + wide_value + "\n";
  // The cut counts UTF-8 characters, not bytes: 254 two-byte characters, 508 bytes, are expected
  // rather than 127 characters.
  std::string wide_cut;
  for (int i = 0; i < 254; ++i) wide_cut += "\xC3\xA9";

  // Rules shown here: empty or blank values count as absent; section and key names match without
  // case; blanks around names and the equals sign are trimmed; an entry above every header belongs
  // to no section; of two headers equal but for case, the first is read.
  const ReadCase cases[] = {
      {"missing file", nullptr, "Defaults", "Port", std::nullopt},
      {"missing section", "[Other]\nPort=3\n", "Defaults", "Port", std::nullopt},
      {"missing key", "[Defaults]\nColor=2\n", "Defaults", "Port", std::nullopt},
      {"empty value", "[Defaults]\nColor=\n", "Defaults", "Color", std::nullopt},
      {"blank value", "[Defaults]\nColor=   \n", "Defaults", "Color", std::nullopt},
      {"names without case", "[com1]\nOUTSTATUS=OK\n", "COM1", "OutStatus", "OK"},
      {"CR LF and blanks typed by hand", "[Defaults]\r\n  Port \t=  3 \r\n", "Defaults", "Port", "3"},
      {"lone CR line ends", "[Other]\rPort=1\r[Defaults]\rPort=3\r", "Defaults", "Port", "3"},
      {"blanks inside a header", "[ Defaults ]\nPort=3\n", "Defaults", "Port", "3"},
      {"entry before any section", "Port=3\n[Defaults]\n", "Defaults", "Port", std::nullopt},
      {"same key in two sections", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "2"},
      {"first of two equal sections", "[A]\nk=1\n[a]\nk=2\n", "a", "k", "1"},
      {"comments are not entries", "[A]\n;k=1\n#k=2\nk=3", "A", "k", "3"},
      {"equals sign in the value", "[A]\nk=a=b\n", "A", "k", "a=b"},
      {"quotes are kept", "[A]\nk=\"a b\"\n", "A", "k", "\"a b\""},
      {"byte order mark", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
      {"300 characters read as 254", long_file.c_str(), "A", "k", long_value.substr(0, 254)},
      {"cut counts characters, not bytes", wide_file.c_str(), "A", "k", wide_cut},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from its own file or none; removing a file that is not there is no error.
    std::filesystem::remove(dir.Path("quorvex.ini"));
    if (c.file) dir.WriteFile("quorvex.ini", c.file);
    // Preset so a failed read can be seen to leave it alone.
    std::string value = "untouched";
    EXPECT_EQ(ini.ReadValue(c.section, c.key, value), c.expected.has_value());
    EXPECT_EQ(value, c.expected.value_or("untouched"));
    if (!c.expected) {
      EXPECT_FALSE(ini.LastErrorDescription().empty());
    }
  }
}

struct WriteCase {
  const char* label;
  const char* before;  // nullptr: no file at all
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

TEST_F(ProfileTest, WritesInPlaceAndKeepsEverythingElse) {
  // A section matched without case keeps its header's spelling; a new key goes after the section's
  // last entry, before its trailing blank lines; a new section follows a blank line, after a line
  // end is added to an unterminated last line; each line break in a value, whether CR LF, lone CR
  // or lone LF, becomes one blank, so the four breaks in the status value give four blanks.
  const WriteCase cases[] = {
      {"creates the file on first write", nullptr, "Defaults", "Port", "IR", "[Defaults]\nPort=IR\n"},
      {"empty file", "", "Defaults", "Port", "7", "[Defaults]\nPort=7\n"},
      {"replaces in place, keeps comments, CR LF and other sections",
       "; my modem\r\n[Defaults]\r\nColor=2\r\nPort=3\r\n\r\n[COM3]\r\nOutStatus=OK\r\n", "defaults", "Color", "4",
       "; my modem\r\n[Defaults]\r\nColor=4\r\nPort=3\r\n\r\n[COM3]\r\nOutStatus=OK\r\n"},
      {"lone CR lines keep their ends", "[A]\rx=1\r", "A", "x", "2", "[A]\rx=2\r"},
      {"com1 and COM1 are one section", "[com1]\nInitialisation=OK\n", "COM1", "OutStatus", "OK",
       "[com1]\nInitialisation=OK\nOutStatus=OK\n"},
      {"new key goes before the blank lines that end its section", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "3",
       "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
      {"new section after a last line without line end", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
      {"replaced last line keeps having no line end", "[A]\nx=1", "A", "x", "2", "[A]\nx=2"},
      {"line breaks in a value become blanks", "[COM1]\n", "COM1", "OutStatus", "Buffer: \r\n+CMS ERROR: 500\r\nx\ry\n",
       "[COM1]\nOutStatus=Buffer:  +CMS ERROR: 500 x y \n"},
      {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(dir.Path("quorvex.ini"));
    if (c.before) dir.WriteFile("quorvex.ini", c.before);
    EXPECT_TRUE(ini.WriteValue(c.section, c.key, c.value));
    EXPECT_EQ(dir.ReadFile("quorvex.ini"), c.after);
  }
}

// The stored value is "Buffer:  ERROR " with its two CR LF pairs turned to blanks; the read trims
// the trailing blank but keeps the inner two, and both keys land in the one section.
TEST_F(ProfileTest, ValueWithLineBreaksReadsBackOnOneLine) {
  ASSERT_TRUE(ini.WriteValue("COM1", "InStatus", "Buffer: \r\nERROR\r\n"));
  ASSERT_TRUE(ini.WriteValue("COM1", "OutStatus", "OK"));
  std::string value;
  ASSERT_TRUE(ini.ReadValue("COM1", "InStatus", value));
  EXPECT_EQ(value, "Buffer:  ERROR");
  ASSERT_TRUE(ini.ReadValue("COM1", "OutStatus", value));
  EXPECT_EQ(value, "OK");
  std::vector<std::string> names;
  ASSERT_TRUE(ini.Enum_SectionNames(names));
  EXPECT_EQ(names, std::vector<std::string>{"COM1"});
}

// Reads and writes here go to the file as it stands on disk, so a hand edit between calls is read
// back, and its comment, CR LF ends and other keys survive the next write.
TEST_F(ProfileTest, SeesAFileEditedByHandBetweenCalls) {
  ASSERT_TRUE(ini.WriteValue("Defaults", "Port", "3"));
  dir.WriteFile("quorvex.ini", "[Defaults]\r\nPort=5\r\n; added by hand\r\nColor=1\r\n");
  std::string value;
  ASSERT_TRUE(ini.ReadValue("Defaults", "Port", value));
  EXPECT_EQ(value, "5");
  ASSERT_TRUE(ini.WriteValue("Defaults", "Port", "6"));
  EXPECT_EQ(dir.ReadFile("quorvex.ini"), "[Defaults]\r\nPort=6\r\n; added by hand\r\nColor=1\r\n");
}

// ReadSection gives keys and values in file order, skips comments, trims blanks around the equals
// sign and replaces whatever the vectors held.
TEST_F(ProfileTest, SectionsReadWriteAndEnumerate) {
  dir.WriteFile("quorvex.ini", "[A]\nx=1\n; old\ny = 2\n\n[B]\nz=3\n");
  std::vector<std::string> keys{"stale"}, values{"stale"};
  ASSERT_TRUE(ini.ReadSection("a", keys, values));
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));

  // WriteSection replaces the whole body: x, the comment and y are gone, the blank line before [B]
  // stays, and the line break in a value becomes a blank.
  ASSERT_TRUE(ini.WriteSection("A", {"p", "q"}, {"1", "two\nlines"}));
  EXPECT_EQ(dir.ReadFile("quorvex.ini"), "[A]\np=1\nq=two lines\n\n[B]\nz=3\n");
  // A section not yet in the file is appended after a blank line.
  ASSERT_TRUE(ini.WriteSection("C", {"k"}, {"v"}));
  EXPECT_EQ(dir.ReadFile("quorvex.ini"), "[A]\np=1\nq=two lines\n\n[B]\nz=3\n\n[C]\nk=v\n");

  std::vector<std::string> names;
  ASSERT_TRUE(ini.Enum_SectionNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

// A failure leaves the caller's vectors as they were; a file with no header, or a section with no
// entries, counts as a failure.
TEST_F(ProfileTest, EmptySectionAndNoSectionsReadAsFailures) {
  dir.WriteFile("quorvex.ini", "; nothing yet\n");
  std::vector<std::string> names{"kept"}, keys{"kept"}, values{"kept"};
  EXPECT_FALSE(ini.Enum_SectionNames(names));
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  dir.WriteFile("quorvex.ini", "[A]\n\n[B]\nk=v\n");
  EXPECT_FALSE(ini.ReadSection("A", keys, values));
  EXPECT_EQ(keys, std::vector<std::string>{"kept"});
}

// The sizes are checked before anything is written.
TEST_F(ProfileTest, WriteSectionWithUnequalArraysLeavesTheFileAlone) {
  const std::string before = "[A]\nx=1\n";
  dir.WriteFile("quorvex.ini", before);
  EXPECT_FALSE(ini.WriteSection("A", {"a", "b", "c"}, {"1", "2"}));
  EXPECT_EQ(ini.LastErrorDescription(), "Key array and Value array must be of the same size");
  EXPECT_EQ(dir.ReadFile("quorvex.ini"), before);
}

// Without SetFileName each call fails, and the error text says no file name was given.
TEST_F(ProfileTest, NoFileNameTouchesNoFile) {
  clsINI unnamed;
  std::string value;
  std::vector<std::string> a, b;
  EXPECT_FALSE(unnamed.ReadValue("A", "k", value));
  EXPECT_EQ(unnamed.LastErrorDescription(), "No filename specified");
  EXPECT_FALSE(unnamed.WriteValue("A", "k", "v"));
  EXPECT_FALSE(unnamed.ReadSection("A", a, b));
  EXPECT_FALSE(unnamed.WriteSection("A", a, b));
  EXPECT_FALSE(unnamed.Enum_SectionNames(a));
  EXPECT_EQ(unnamed.LastErrorDescription(), "No filename specified");
}

// The description is the system's text for the failure when there is one; a missing key has no
// system cause and gives a fixed text.
TEST_F(ProfileTest, FailuresCarryTheSystemText) {
  std::string value;
  EXPECT_FALSE(ini.ReadValue("A", "k", value));  // no file
  EXPECT_EQ(ini.LastErrorDescription(), "No such file or directory");
  dir.WriteFile("quorvex.ini", "[A]\n");
  EXPECT_FALSE(ini.ReadValue("A", "k", value));  // no key: no system cause
  EXPECT_EQ(ini.LastErrorDescription(), "An unknown error has occured");

  // A write into a folder that does not exist fails with the system text and does not create the
  // folder.
  clsINI nowhere;
  nowhere.SetFileName(dir.Path("no-such-folder/quorvex.ini"));
  EXPECT_FALSE(nowhere.WriteValue("A", "k", "v"));
  EXPECT_EQ(nowhere.LastErrorDescription(), "No such file or directory");
  EXPECT_FALSE(dir.Exists("no-such-folder"));
}

// Through a symbolic link the new content reaches the target, the link stays a link, the target
// keeps mode 0640, and no temporary file remains.
TEST_F(ProfileTest, ReplacementLeavesNoTempFileAndKeepsModeAndLink) {
  dir.WriteFile("real.ini", "[A]\nx=1\n");
  ::chmod(dir.Path("real.ini").c_str(), 0640);
  std::filesystem::create_symlink("real.ini", dir.Path("quorvex.ini"));

  ASSERT_TRUE(ini.WriteValue("A", "x", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("quorvex.ini")));
  EXPECT_EQ(dir.ReadFile("real.ini"), "[A]\nx=2\n");
  struct stat st;
  ASSERT_EQ(::stat(dir.Path("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);  // real.ini and the link, no temporary left
}

}  // namespace
