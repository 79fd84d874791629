// How the built program writes quorvex.ini when others share it: the
// owner, group and mode stay; a folder that takes no new file gets the file
// rewritten in place; a file marked read-only is left alone and stderr says
// so once a run; processes writing at once lose none of each other's keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_modem.h"
#include "support/other_user.h"
#include "support/profile_value.h"
#include "support/program.h"

namespace {

using ::testing::HasSubstr;

const char kProfile[] = "[Defaults]\nCountryCode=65\n; kept by hand\n";

struct stat Stat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// What the folder holds besides the program and its lock file: no
// temporary file may be left behind.
std::vector<std::string> Leftovers(const Program& program) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(program.folder())) {
    const std::string name = entry.path().filename();
    if (name != "quorvex" && name != "quorvex.ini" && name != "quorvex.ini.lock") names.push_back(name);
  }
  return names;
}

TEST(ProfileWriteTest, ProfileOfAnotherUserKeepsOwnerGroupAndMode) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to give the file to another user";
  Program program;
  program.WriteFile("quorvex.ini", kProfile);
  const std::string ini = program.Path("quorvex.ini");
  ASSERT_EQ(::chown(ini.c_str(), kNobody, kNoGroup), 0);
  ASSERT_EQ(::chmod(ini.c_str(), 0640), 0);

  const RunResult r = program.Run({"/ccode=44", "/action=about"});

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(program.ReadFile("quorvex.ini"), "[Defaults]\nCountryCode=44\n; kept by hand\n");
  const struct stat st = Stat(ini);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNoGroup);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(Leftovers(program).empty());
}

// The program runs as nobody. Either the folder takes no new file, or the
// file belongs to someone else (who lets us write it): a replacement could
// not keep what the file is, so it is rewritten where it stands.
TEST(ProfileWriteTest, ProfileThatCannotBeReplacedIsRewrittenInPlace) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run the program as another user";
  const struct {
    const char* note;
    mode_t folder_mode;
    uid_t file_owner;
    mode_t file_mode;
  } cases[] = {
      {"read-only folder", 0555, kNobody, 0644},
      {"a writable file of another user", 0755, 1, 0666},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    Program program;
    if (!OthersCanReach(program)) GTEST_SKIP() << "the folder is out of reach of another user";
    program.WriteFile("quorvex.ini", kProfile);
    const RunOptions options = Unprivileged(program);
    const std::string ini = program.Path("quorvex.ini");
    ASSERT_EQ(::chown(ini.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(::chmod(ini.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chmod(program.folder().c_str(), c.folder_mode), 0);
    const ino_t inode = Stat(ini).st_ino;

    const RunResult r = program.Run({"/ccode=44", "/action=about"}, options);

    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(program.ReadFile("quorvex.ini"), "[Defaults]\nCountryCode=44\n; kept by hand\n");
    const struct stat st = Stat(ini);
    EXPECT_EQ(st.st_ino, inode) << "the same file, rewritten";
    EXPECT_EQ(st.st_uid, c.file_owner);
    EXPECT_EQ(st.st_mode & 07777, c.file_mode);
    EXPECT_TRUE(Leftovers(program).empty());
    ::chmod(program.folder().c_str(), 0755);
  }
}

TEST(ProfileWriteTest, ReadOnlyProfileIsLeftAsItIsAndStderrSaysSoOnce) {
  FakeModem modem;
  Program program;
  program.WriteFile("quorvex.ini", kProfile);
  const std::string ini = program.Path("quorvex.ini");
  ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
  const std::string line = "quorvex: cannot write " + ini +
                           ": it allows no writes (no write permission in its mode), so it is left as it is\n";
  const struct {
    std::vector<std::string> args;
    int status;
    const char* note;
  } cases[] = {
      // The country code was the command's job; the status key beside it
      // fails for the same cause, said once.
      {{"/ccode=44", "/action=init", "/baud=9600", modem.PortOption()}, 1, "/ccode= and a status key"},
      {{"/action=init", "/baud=9600", modem.PortOption()}, 0, "a status key on the side"},
      {{"/quiet", "/ccode=44", "/action=about"}, 1, "under /quiet too"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const RunResult r = program.Run(c.args);
    EXPECT_EQ(r.exit_code, c.status) << r;
    EXPECT_EQ(r.err, line) << r;
    EXPECT_EQ(program.ReadFile("quorvex.ini"), kProfile);
    EXPECT_EQ(Stat(ini).st_mode & 07777, 0444u);
  }

  // The menu's settings are its job too: the program ends with status 1.
  const RunResult menu = program.Run({}, RunOptions().WithInput("d\n44\n\n\ny\nq\n"));
  EXPECT_EQ(menu.exit_code, 1) << menu;
  EXPECT_EQ(menu.err, line) << menu;
  EXPECT_EQ(program.ReadFile("quorvex.ini"), kProfile);
}

// Processes that write the profile at the same moment each read, change and
// replace the whole file; without a lock between them, one replaces the file
// with a copy that lacks the other's key.
TEST(ProfileWriteTest, ParallelWritersAllLand) {
  constexpr int kProcesses = 8;
  constexpr int kRunsEach = 5;
  Program program;
  std::vector<std::thread> threads;
  for (int p = 0; p < kProcesses; ++p) {
    threads.emplace_back([&program, p] {
      for (int i = 0; i < kRunsEach; ++i) {
        // Each run stores its country code and its own port's status.
        const int n = p * kRunsEach + i;
        program.Run({"/ccode=" + std::to_string(100 + n), "/action=init", "/baud=9600",
                     "/port=/dev/quorvex-no-port-" + std::to_string(n), "/quiet"});
      }
    });
  }
  for (std::thread& t : threads) t.join();

  const std::string ini = program.Path("quorvex.ini");
  int landed = 0;
  for (int n = 0; n < kProcesses * kRunsEach; ++n)
    landed += ProfileValue(ini, "COM/dev/quorvex-no-port-" + std::to_string(n), "Initialisation") == "Fail";
  EXPECT_EQ(landed, kProcesses * kRunsEach) << program.ReadFile("quorvex.ini");
  const std::string code = ProfileValue(ini, "Defaults", "CountryCode");
  EXPECT_TRUE(code >= "100" && code < "140") << code;
  EXPECT_TRUE(Leftovers(program).empty());
}

}  // namespace
