// StartDetached: a program started without a shell, in a session of its
// own, with nothing of ours but its arguments and environment, and never
// left behind as a zombie.
#include "platform/spawn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Waits for a file that the started program writes last.
std::string AwaitFile(const ScopedTempDir& dir, const std::string& name) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!dir.Exists(name) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  return dir.ReadFile(name);
}

bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(SpawnTest, ProgramRunsDetachedWithOnlyItsArgumentsAndNoChildIsLeft) {
  ScopedTempDir dir;
  const int ours = ::open("/dev/null", O_RDONLY);  // inheritable on purpose
  ASSERT_GE(ours, 0);
  // The report goes out whole by a rename: the arguments, whether the shell
  // leads a session of its own, whether we are its parent, its three
  // streams, and whether our descriptor reached it.
  const std::string script =
      "cd \"$1\"; ours=$2; shift 2; streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); "
      "{ printf '%s\\n' \"$@\"; "
      "read -r pid comm state ppid pgrp sid rest < /proc/$$/stat; "
      "[ \"$sid\" = \"$$\" ] && echo own-session; [ \"$ppid\" = \"$ours\" ] && echo our-child; "
      "echo \"$streams\"; "
      "[ -e /proc/$$/fd/" + std::to_string(ours) + " ] && echo leaked; } > r.part; mv r.part report";
  const int error = platform::StartDetached({"sh", "-c", script, "probe", dir.path(), std::to_string(::getpid()),
                                             "a b", "'; touch x'", "$(touch y)", ""});

  EXPECT_EQ(error, 0);
  EXPECT_TRUE(NoChildLeft()) << "the program is not our child, and the middle process is reaped";
  EXPECT_EQ(AwaitFile(dir, "report"),
            "a b\n'; touch x'\n$(touch y)\n\nown-session\n/dev/null\n/dev/null\n/dev/null\n");
  ::close(ours);
  EXPECT_FALSE(dir.Exists("x"));
  EXPECT_FALSE(dir.Exists("y"));
}

TEST(SpawnTest, ReturnsWithoutWaitingForTheProgram) {
  ScopedTempDir dir;
  const std::string fifo = dir.Path("go");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The program blocks until we write to the fifo: StartDetached must not
  // wait for it, or this test would hang.
  ASSERT_EQ(platform::StartDetached({"sh", "-c", "read x < \"$0\"; echo \"$x\" > \"$0.done\"", fifo}), 0);
  const int fd = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "went\n", 5), 5);
  ::close(fd);
  EXPECT_EQ(AwaitFile(dir, "go.done"), "went\n");
}

TEST(SpawnTest, BareNamesAreFoundOnPathAndFailuresSayWhy) {
  ScopedTempDir dir;
  dir.WriteFile("bin/probe-on-path", "#!/bin/sh\necho \"$@\" > \"$PWD/found.part\"; mv found.part found\n");
  ASSERT_EQ(::chmod(dir.Path("bin/probe-on-path").c_str(), 0755), 0);
  dir.WriteFile("bin/plain-file", "#!/bin/sh\n");

  const char* saved = std::getenv("PATH");
  const std::string old_path = saved ? saved : "";
  const std::string old_cwd = std::filesystem::current_path();
  ASSERT_EQ(::setenv("PATH", (dir.Path("bin") + ":/usr/bin:/bin").c_str(), 1), 0);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);

  const int found = platform::StartDetached({"probe-on-path", "x"});
  const int missing = platform::StartDetached({"no-such-program-anywhere"});
  const int not_executable = platform::StartDetached({"bin/plain-file"});
  const int none = platform::StartDetached({});

  ::setenv("PATH", old_path.c_str(), 1);
  ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(AwaitFile(dir, "found"), "x\n");
  EXPECT_EQ(missing, ENOENT);
  EXPECT_EQ(not_executable, EACCES);
  EXPECT_EQ(none, ENOENT);
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
