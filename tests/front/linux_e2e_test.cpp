// The conventions of a Linux program, checked on the built program: LF line
// ends in all it prints and writes, --help/-h/--version, and where it keeps
// its profile and logs.
#include <sys/stat.h>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "front/cmdline.h"
#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// What --version prints before its Folder line.
const std::string kAbout = "Quorvex version 2004.1.4\nVisit https://quorvex.example.org\n";

TEST(LinuxProgramTest, PrintsAndWritesLinesEndedByLfAlone) {
  FakeModem modem;
  // One unread message gives readall with /newsms=file a record to write.
  modem.AddMessage("SM", 1, MessageStatus::kUnread,
                   test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, "hello"}));
  Program program;
  const std::vector<std::vector<std::string>> commands = {
      {"/action=about"},
      {"/help"},
      {"/action=send", "/mobile=91234567", "/msg=hi", modem.PortOption()},
      {"/action=sendlog", "/mobile=91234567;99876543", "/msg=hi", modem.PortOption()},
      {"/action=readall", "/newsms=file", modem.PortOption()},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const RunResult r = program.Run(args);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_THAT(r.out, Not(HasSubstr("\r"))) << r;
  }
  const std::string sent = program.ReadLog("OutSMS_");
  EXPECT_THAT(sent, Not(HasSubstr("\r")));
  // Two lines in the log, matching the two numbers of the sendlog.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 2) << "a line a number: " << sent;
  const std::string received = program.ReadLog("InSMS_");
  EXPECT_THAT(received, Not(HasSubstr("\r")));
  EXPECT_THAT(received, EndsWith(",\"COM" + modem.SlavePath() + "\"\n\n\n"))
      << "the record, its empty line, the end of the memory";
}

TEST(LinuxProgramTest, StandardOptionsPrintAndEndAtOnce) {
  Program program;
  // --version adds the data folder, here the writable program folder.
  const std::string version = kAbout + "Folder: " + program.folder() + "\n";
  const struct {
    const char* option;
    std::string out;
  } cases[] = {
      {"--help", clsCmdLine::HelpText()},
      {"-h", clsCmdLine::HelpText()},
      {"--version", version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // On a terminal too: no title, no colour, no "Press ENTER".
    for (const RunOptions& options : {RunOptions(), RunOptions().OnTerminal()}) {
      const RunResult r = program.Run({c.option}, options);
      EXPECT_EQ(r.out, c.out) << r;
      EXPECT_EQ(r.exit_code, 0) << r;
    }
  }
  // No run here created a profile, so these options end before anything is stored.
  EXPECT_FALSE(program.Exists("quorvex.ini"));
}

// Each case runs the program with HOME and XDG_CONFIG_HOME in a scratch
// folder and no QUORVEX_HOME unless the case sets one, asks it for its data
// folder, and has it store a setting there.
class DataFolderTest : public ::testing::Test {
 protected:
  // Makes the folder writable again after ReadOnlyProgramFolder set 0555, so it can be removed.
  ~DataFolderTest() override { ::chmod(program_.folder().c_str(), 0700); }

  // The folder --version names; the setting /ccode= stores lands there.
  std::string DataFolder(RunOptions options = {}) {
    // HOME and XDG_CONFIG_HOME point into scratch; an empty xdg_ leaves XDG_CONFIG_HOME set but
    // empty.
    options = options.WithEnv("HOME=" + scratch_.Path("home")).WithEnv("XDG_CONFIG_HOME=" + xdg_);
    // Unless a case sets QUORVEX_HOME, it is passed empty, so a value from the test's environment
    // cannot leak in.
    if (std::none_of(options.env.begin(), options.env.end(),
                     [](const std::string& e) { return e.starts_with("QUORVEX_HOME="); })) {
      options = options.WithEnv("QUORVEX_HOME=");
    }
    const RunResult version = program_.Run({"--version"}, options);
    // The program reports it cannot drop the permissions that override file modes; the tests skip
    // on this marker.
    if (version.exit_code == kNoPlainPermissions) return "<no plain permissions>";
    EXPECT_EQ(version.exit_code, 0) << version;
    const size_t at = version.out.find("Folder: ");
    if (at == std::string::npos) return "<none printed>";
    // The folder runs from after "Folder: " (8 characters) up to the final newline: for an output
    // of "Folder: /x\n" (size 11, at 0), 11 - 0 - 9 gives 2, which is "/x".
    const std::string folder = version.out.substr(at + 8, version.out.size() - at - 9);
    // /ccode=44 stores CountryCode in the profile, so the tests can see which folder got
    // quorvex.ini.
    EXPECT_EQ(program_.Run({"/ccode=44", "/action=about", "/quiet"}, options).exit_code, 0);
    return folder;
  }

  // The program's folder as an installed program's: not writable.
  RunOptions ReadOnlyProgramFolder() {
    ::chmod(program_.folder().c_str(), 0555);
    // Without this a root run could still write to the 0555 folder, and the case would test
    // nothing.
    return RunOptions().WithPlainPermissions();
  }

  static std::string Profile(const std::string& folder) { return folder + "/quorvex.ini"; }
  static bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }
  static unsigned Mode(const std::string& path) {
    struct stat st;
    // Keeps the permission and special bits of the mode, or gives 0 when the path is missing.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  ScopedTempDir scratch_{"quorvex-data"};
  // Initialised from scratch_, which is declared before it.
  std::string xdg_ = scratch_.Path("config");
  Program program_;
};

TEST_F(DataFolderTest, QuorvexHomeComesFirstAndIsCreated) {
  const std::string home = scratch_.Path("sms/gateway");
  EXPECT_EQ(DataFolder(RunOptions().WithEnv("QUORVEX_HOME=" + home)), home);
  EXPECT_TRUE(Exists(Profile(home)));
  // QUORVEX_HOME wins even though the program folder is writable.
  EXPECT_FALSE(program_.Exists("quorvex.ini")) << "the writable program folder is passed over";
}

TEST_F(DataFolderTest, WritableProgramFolderHoldsTheFiles) {
  EXPECT_EQ(DataFolder(), program_.folder());
  EXPECT_TRUE(program_.Exists("quorvex.ini"));
  EXPECT_FALSE(Exists(xdg_ + "/quorvex"));
}

TEST_F(DataFolderTest, ReadOnlyProgramFolderWithAProfileIsStillTheDataFolder) {
  program_.WriteFile("quorvex.ini", "[Defaults]\nCountryCode=44\n");
  // An existing profile keeps the read-only program folder as the data folder.
  const std::string folder = DataFolder(ReadOnlyProgramFolder());
  if (folder == "<no plain permissions>") GTEST_SKIP() << "root here cannot give up overriding permissions";
  EXPECT_EQ(folder, program_.folder());
  EXPECT_FALSE(Exists(xdg_ + "/quorvex"));
}

TEST_F(DataFolderTest, ReadOnlyProgramFolderSendsTheFilesToTheConfigFolder) {
  const std::string folder = DataFolder(ReadOnlyProgramFolder());
  if (folder == "<no plain permissions>") GTEST_SKIP() << "root here cannot give up overriding permissions";
  EXPECT_EQ(folder, xdg_ + "/quorvex");
  // The config folder is created private, 0700.
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_TRUE(Exists(Profile(folder)));
  EXPECT_FALSE(program_.Exists("quorvex.ini"));
}

TEST_F(DataFolderTest, WithoutXdgConfigHomeTheConfigFolderIsInHome) {
  // XDG_CONFIG_HOME is passed empty, so the folder falls back to .config under HOME.
  xdg_ = "";
  const std::string folder = DataFolder(ReadOnlyProgramFolder());
  if (folder == "<no plain permissions>") GTEST_SKIP() << "root here cannot give up overriding permissions";
  EXPECT_EQ(folder, scratch_.Path("home/.config/quorvex"));
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(Mode(scratch_.Path("home/.config")), 0700u) << "a missing parent is made private too";
  EXPECT_TRUE(Exists(Profile(folder)));
}

}  // namespace
