// The waits of ReadSMS that end in a time-out: the whole command runs in
// this process (RunCommand, the real driver, the fake modem on a pty), on a
// clock that skips idle time once the command that the modem ignores is out,
// so a 60-second wait costs well under a second and can still be measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "deliver_pdu.h"
#include "front/console.h"
#include "front/run_command.h"
#include "platform/event_loop.h"
#include "platform/program_folder.h"
#include "support/fake_modem.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace {

// Real time plus what was skipped.
class SkippingClock : public Clock {
 public:
  int64_t NowMs() const override { return real_.NowMs() + skipped_ms; }
  int64_t skipped_ms = 0;

 private:
  SteadyClock real_;
};

// While `skip` says so, a wait that sees nothing arrive within a millisecond
// jumps the clock to the end of the wait instead of sleeping it out.
class SkippingWaiter : public Waiter {
 public:
  SkippingWaiter(SkippingClock& clock, std::function<bool()> skip) : clock_(clock), skip_(std::move(skip)) {}
  bool Wait(const Waitable* w, int timeout_ms) override {
    if (!skip_()) return real_.Wait(w, timeout_ms);
    if (real_.Wait(w, std::min(timeout_ms, 1))) return true;
    clock_.skipped_ms += timeout_ms;
    return false;
  }

 private:
  SkippingClock& clock_;
  std::function<bool()> skip_;
  PollWaiter real_;
};

class ReadTimeOutTest : public ::testing::Test {
 protected:
  ReadTimeOutTest() : console_(terminal_) { Console = &console_; }
  ~ReadTimeOutTest() override { Console = nullptr; }

  // Runs the command with time skipped while `silent` is the last command
  // the modem got; returns the exit status.
  int Run(const std::string& options, const std::string& silent) {
    modem_.AddFault(silent, Fault::Silence().Nth(1));
    SkippingWaiter waiter(clock_, [&] {
      const std::vector<std::string> commands = modem_.Commands();
      return !commands.empty() && commands.back() == silent;
    });
    EventLoop loop(clock_, waiter);
    return RunCommand("quorvex " + modem_.PortOption() + " " + options, loop);
  }

  std::string InStatus() const {
    const std::string ini = dir_.ReadFile("quorvex.ini");
    const size_t at = ini.find("InStatus=");
    return at == std::string::npos ? "<none>" : ini.substr(at + 9, ini.find_first_of("\r\n", at) - at - 9);
  }

  ScopedTempDir dir_;
  ScopedProgramFolder folder_{dir_.path()};
  ScriptedTerminal terminal_;
  clsConsole console_;
  SkippingClock clock_;
  FakeModem modem_;
};

TEST_F(ReadTimeOutTest, SilentListingWaitsSixtySecondsAndTheNextMemoryIsStillRead) {
  modem_.AddMessage("ME", 4, MessageStatus::kUnread,
                    test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, "hi"}));

  EXPECT_EQ(Run("/action=readall /readmem=SM,ME /quiet", "AT+CMGL=4"), 0);

  EXPECT_GE(clock_.skipped_ms, 58000);
  EXPECT_LE(clock_.skipped_ms, 60000);
  EXPECT_EQ(modem_.Commands(), (std::vector<std::string>{"AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CPMS=\"ME\"",
                                                         "AT+CMGL=4", "AT+CMGD=4"}));
  EXPECT_EQ(InStatus(), "OK") << "the last memory decides";
}

TEST_F(ReadTimeOutTest, OutcomesOfSilentCommands) {
  struct Case {
    std::string silent;
    int64_t limit_ms;
    std::string status;
  };
  const Case cases[] = {
      {"AT+CPMS=\"SM\"", 5000, "TimeOut: Memory Location"},
      {"AT+CMGL=0", 60000, "TimeOut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silent);
    modem_.ClearFaults();
    modem_.ClearRecord();
    modem_.FlushLine();
    clock_.skipped_ms = 0;
    terminal_.TakeScreen();

    EXPECT_EQ(Run("/action=read", c.silent), 1);

    EXPECT_GE(clock_.skipped_ms, c.limit_ms - 2000);
    EXPECT_LE(clock_.skipped_ms, c.limit_ms);
    EXPECT_EQ(terminal_.TakeScreen(), "\r\nRead New SMS: Error\r\n");
    EXPECT_EQ(InStatus(), c.status);
  }
}

}  // namespace
