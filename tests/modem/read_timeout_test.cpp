// The waits of ReadSMS that end in a time-out, run in this process on a
// clock that skips idle time once the command that the modem ignores is out,
// so a 60-second wait costs well under a second and can still be measured.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/profile_value.h"
#include "support/skipping_clock.h"

namespace {

using ::testing::ElementsAre;

class ReadTimeOutTest : public ::testing::Test {
 protected:
  // Runs the command with time skipped while `silent`, sent for the first
  // time, is the last command the modem got; returns the exit status.
  int Run(const std::string& options, const std::string& silent) {
    modem_.AddFault(silent, Fault::Silence().Nth(1));
    return run_.Run("quorvex " + modem_.PortOption() + " " + options, modem_, [&] {
      const std::vector<std::string> commands = modem_.Commands();
      return !commands.empty() && commands.back() == silent &&
             std::count(commands.begin(), commands.end(), silent) == 1;
    });
  }

  std::string InStatus() const {
    return ProfileValue(run_.dir().Path("quorvex.ini"), "COM" + modem_.SlavePath(), "InStatus");
  }

  SkippingRun run_;
  FakeModem modem_;
};

TEST_F(ReadTimeOutTest, SilentListingWaitsSixtySecondsAndTheNextMemoryIsStillRead) {
  modem_.AddMessage("ME", 4, MessageStatus::kUnread,
                    test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, "hi"}));

  EXPECT_EQ(Run("/action=readall /readmem=SM,ME /quiet", "AT+CMGL=4"), 0);

  EXPECT_THAT(run_.SpansMs(), ElementsAre(WaitedOut(60000)));
  EXPECT_EQ(modem_.Commands(), (std::vector<std::string>{"AT+CPMS=\"SM\"", "AT+CMGL=4", "AT", "AT+CPMS=\"ME\"",
                                                         "AT+CMGL=4", "AT+CMGD=4"}))
      << "the modem is brought back (AT) before the next memory";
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
    run_.TakeScreen();

    EXPECT_EQ(Run("/action=read", c.silent), 1);

    EXPECT_THAT(run_.SpansMs(), ElementsAre(WaitedOut(c.limit_ms)));
    EXPECT_EQ(run_.TakeScreen(), "\nRead New SMS: Error\n");
    EXPECT_EQ(InStatus(), c.status);
  }
}

}  // namespace
