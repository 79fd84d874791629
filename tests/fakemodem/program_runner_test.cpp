// The runner that the end-to-end tests start the program with, checked on
// a shell standing in for the program.
#include "support/program.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

TEST(ProgramRunnerTest, CapturesOutputErrorsAndExitCode) {
  // Run takes the arguments after the program name and returns the child's stdout and stderr as
  // separate strings, its exit code and a timeout flag.
  Program shell("/bin/sh");
  // Each stream gets its own line and the exit code is a nonzero 3, so a mixed-up capture or a
  // lost status would show; timed_out stays false because the shell ends by itself.
  const RunResult r = shell.Run({"-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_FALSE(r.timed_out);
}

TEST(ProgramRunnerTest, RunsACopyInItsOwnFolder) {
  Program shell("/bin/sh");
  shell.WriteFile("quorvex.ini", "[Defaults]\r\n");
  // "$0" shows the name the copy was started under, pwd its working folder, and logs.txt is
  // written relative to it so ReadFile can fetch it afterwards; the CR LF in the file must come
  // back unchanged.
  const RunResult r = shell.Run({"-c", "echo \"$0\"; pwd; cat quorvex.ini; echo x > logs.txt"});
  EXPECT_EQ(r.out, "quorvex\n" + shell.folder() + "\n[Defaults]\r\n");
  EXPECT_EQ(shell.ReadFile("logs.txt"), "x\n");
  // binary() names the copy in the folder, not the original shell.
  EXPECT_NE(shell.binary(), "/bin/sh");
}

TEST(ProgramRunnerTest, StdinIsEmptyOrTheGivenText) {
  Program shell("/bin/sh");
  // Without input the child sees end of input at once, so cat returns and only "end" prints
  // instead of the run hanging.
  EXPECT_EQ(shell.Run({"-c", "cat; echo end"}).out, "end\n");
  EXPECT_EQ(shell.Run({"-c", "cat"}, RunOptions().WithInput("1\n2\n")).out, "1\n2\n");
}

// Input held back until a prompt shows, and then a while: it goes out only
// to a program that is still there to take it.
TEST(ProgramRunnerTest, TypesAfterThePromptOnlyWhileTheProgramRuns) {
  Program shell("/bin/sh");
  const RunOptions options = RunOptions().WithInput("x\n").TypedAfter("ready", milliseconds(200));
  // "x\n" is held until "ready" appears and then for 200 ms more, so elapsed must be at least 200
  // ms.
  const RunResult waits = shell.Run({"-c", "echo ready; read l; echo \"<$l>\""}, options);
  EXPECT_TRUE(waits.input_typed) << waits;
  EXPECT_EQ(waits.out, "ready\n<x>\n");
  EXPECT_GE(waits.elapsed, milliseconds(200));

  // Here the shell exits right after the prompt, so nothing is left to type to: input_typed is
  // false while the exit is still a clean 0.
  const RunResult gone = shell.Run({"-c", "echo ready"}, options);
  EXPECT_FALSE(gone.input_typed) << gone;
  EXPECT_EQ(gone.exit_code, 0);
}

TEST(ProgramRunnerTest, KillsAProgramThatHangs) {
  Program shell("/bin/sh");
  // The 300 ms limit ends a 30 s sleep: the child is killed, timed_out is set with exit_code -1,
  // and an elapsed far below 30 s shows the runner did not wait for it.
  const RunResult r = shell.Run({"-c", "sleep 30"}, RunOptions().WithTimeout(milliseconds(300)));
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_LT(r.elapsed, milliseconds(5000));
}

TEST(ProgramRunnerTest, RunsOnATerminalWithInputThenEndOfInput) {
  Program shell("/bin/sh");
  // test -t requires stdin and stdout to be terminals; "eof" only prints if end of input still
  // arrives after "a\nb\n" on the terminal.
  const RunResult r = shell.Run({"-c", "test -t 0 && test -t 1 && echo tty; while read l; do echo \"<$l>\"; done; echo eof"},
                                RunOptions().WithInput("a\nb\n").OnTerminal());
  EXPECT_EQ(r.out, "tty\n<a>\n<b>\neof\n") << r;
  EXPECT_EQ(r.exit_code, 0);
}

TEST(ProgramRunnerTest, RunsTheBuiltProgram) {
  // A default Program runs the built program rather than a shell.
  Program program;
  const RunResult r = program.Run({"/action=about"});
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_NE(r.out.find("version"), std::string::npos) << r;
}

}  // namespace
