/*
 * Runs RunCommand in-process, with a scripted terminal, a temporary program folder and an event
 * loop whose waiter only counts. The fixture points the global Console at its own console for the
 * test's life and sets it back to null afterwards. The tests check that no timer outlives a
 * command of any outcome, and how /quiet carries from one command to the next.
 */
#include "front/run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "platform/event_loop.h"
#include "platform/program_folder.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace {

// Counts the waits the loop makes: none means no timer is left running.
class CountingWaiter : public Waiter {
 public:
  // Never blocks; it counts the wait and reports nothing ready, so any wait the loop asks for
  // shows up as a count above zero.
  bool Wait(const Waitable*, int) override {
    ++waits;
    return false;
  }
  int waits = 0;
};

class RunCommandTest : public ::testing::Test {
 protected:
  // The console writes to the scripted terminal, and the global Console is set before any test
  // body runs.
  RunCommandTest() : program_folder_(dir_.path()), console_(terminal_) { Console = &console_; }
  ~RunCommandTest() override { Console = nullptr; }

  ScopedTempDir dir_;
  ScopedProgramFolder program_folder_;
  ScriptedTerminal terminal_;
  clsConsole console_;
  SteadyClock clock_;
  CountingWaiter waiter_;
  // Declared after the clock and the waiter so both exist before the loop that holds them is
  // built.
  EventLoop loop_{clock_, waiter_};
};

// Covers a bad action, a success, a port that fails to open, and a failed validation, each with
// the status it should return.
TEST_F(RunCommandTest, TimersAreGoneAfterEveryKindOfCommand) {
  struct {
    const char* line;
    int status;
  } cases[] = {
      {"quorvex /action=frobnicate", kExitBadCommand},  // timers still start and stop
      {"quorvex /action=about", kExitOk},
      {"quorvex /action=at /port=/nonexistent/tty /msg=AT", kExitActionFailed},
      {"quorvex /action=init", kExitBadCommand},  // fails before the timers start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RunCommand(c.line, loop_), c.status);
    // Lets the loop run whatever is due; if a timer were still scheduled, the loop would then wait
    // and the counter would rise.
    loop_.RunPending();
    EXPECT_EQ(waiter_.waits, 0) << "a timer outlived its command";
  }
}

// After the quiet command returns, output stays off. The next command without /quiet turns it back
// on and shows the about text.
TEST_F(RunCommandTest, QuietStaysSetAfterTheCommand) {
  RunCommand("quorvex /quiet /action=about", loop_);
  EXPECT_FALSE(Console->Output());
  EXPECT_EQ(terminal_.TakeScreen(), "");
  RunCommand("quorvex /action=about", loop_);
  EXPECT_TRUE(Console->Output());
  EXPECT_EQ(terminal_.TakeScreen(), AboutText());
}

}  // namespace
