// WaitNetwork in the device's section: send and sendlog ask AT+CREG? before
// the first number until the modem is registered or the time is up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "support/fake_modem.h"
#include "support/program.h"
#include "support/skip_idle.h"
#include "support/skipping_clock.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks the WaitNetwork value of a device's profile section, under which send and sendlog poll
// AT+CREG? before the first number. One test waits in real time for a modem that registers after
// two seconds. Another runs on a skipping clock, so thirty seconds of a denied modem pass at once
// and every number fails. The last test rejects values outside 1 to 600 before any command is
// sent, while the at action still runs. kAbcPdu is the single PDU expected for "abc" to 91234567
// with country code 65.
const std::string kAbcPdu = "0011000A9156193254760000FF0361F118";

std::string Profile(const FakeModem& modem, const std::string& wait) {
  // A profile with only the device's section, named "COM" plus the pty path, as the program names
  // it.
  return "[COM" + modem.SlavePath() + "]\nWaitNetwork=" + wait + "\n";
}

// Real time: the modem registers two seconds after the program starts.
TEST(NetworkWaitTest, SendWaitsForAModemThatRegistersAfterTwoSeconds) {
  FakeModem modem;
  Program program;
  program.WriteFile("quorvex.ini", Profile(modem, "10"));
  // The modem answers with state 2 until RegisterAfter changes it two seconds in; state 3, used
  // below, is reported as "denied".
  modem.SetRegistration(2);
  modem.RegisterAfter(std::chrono::milliseconds(2000));

  const RunResult r =
      program.Run({"/action=send", modem.PortOption(), "/ccode=65", "/mobile=91234567", "/msg=abc"});

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(r.out, HasSubstr("OK => 91234567"));
  EXPECT_GE(r.elapsed.count(), 2000);
  EXPECT_LT(r.elapsed.count(), 5000) << "asked about once a second, not at the end of the wait";
  const std::vector<std::string> commands = modem.Commands();
  ASSERT_GE(commands.size(), 4u) << r;
  EXPECT_GE(std::count(commands.begin(), commands.end(), "AT+CREG?"), 2);
  // After polling, the last two commands are the submission: AT+CMGS with the PDU length, then the
  // PDU.
  EXPECT_THAT(std::vector<std::string>(commands.end() - 2, commands.end()), ElementsAre("AT+CMGS=16", kAbcPdu));
  EXPECT_EQ(r.err, "");
}

// On a clock that skips the waits: thirty seconds of "denied", then every
// number fails and says why, and none is submitted.
TEST(NetworkWaitTest, UnregisteredModemFailsEveryNumberWithItsState) {
  SkippingRun run;
  FakeModem modem;
  modem.SetRegistration(3);
  run.dir().WriteFile("quorvex.ini", Profile(modem, "30"));

  const int status = run.Run(
      "quorvex /action=sendlog " + modem.PortOption() + " /ccode=65 /mobile=91234567;99876543 /msg=abc", modem,
      SkipBetweenCommands(modem));

  EXPECT_EQ(status, 1);
  const std::vector<std::string> commands = modem.Commands();
  // No AT+CMGS appears: every command is a registration query.
  EXPECT_TRUE(std::all_of(commands.begin(), commands.end(), [](const std::string& c) { return c == "AT+CREG?"; }));
  EXPECT_GE(commands.size(), 25u) << "asked about once a second";
  const int64_t waited = std::accumulate(run.SpansMs().begin(), run.SpansMs().end(), int64_t{0});
  EXPECT_GE(waited, 29000) << "the waits between the questions add up to the 30 s";
  EXPECT_LE(waited, 31500);
  // The wait is spent once, about 30 s in total, yet each number gets its own error line naming
  // the state.
  EXPECT_EQ(run.TakeErrors(),
            "quorvex: 91234567 not sent: the modem was not registered on the network within 30 s (denied)\n"
            "quorvex: 99876543 not sent: the modem was not registered on the network within 30 s (denied)\n");
  EXPECT_THAT(run.TakeScreen(), HasSubstr("Fail => 91234567 @"));
  const std::vector<std::string> logs = run.dir().List("logs");
  ASSERT_THAT(logs, ElementsAre(StartsWith("OutSMS_")));
  // The send log still holds a Fail record for the second number.
  EXPECT_THAT(run.dir().ReadFile("logs/" + logs[0]), HasSubstr("\"Fail\",\"99876543\""));
}

TEST(NetworkWaitTest, ValueOutsideOneToSixHundredFailsBeforeTheLinkOpens) {
  FakeModem modem;
  Program program;
  // Zero, above 600, text and a negative value each stop the run with exit code 1 before the modem
  // sees any command.
  for (const char* value : {"0", "601", "soon", "-5"}) {
    SCOPED_TRACE(value);
    program.WriteFile("quorvex.ini", Profile(modem, value));
    const RunResult r =
        program.Run({"/action=send", modem.PortOption(), "/ccode=65", "/mobile=91234567", "/msg=abc"});
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_EQ(r.err, "quorvex: WaitNetwork=" + std::string(value) + " in section [COM" + modem.SlavePath() +
                         "] is not a number of seconds from 1 to 600; nothing is sent\n");
    EXPECT_TRUE(modem.Commands().empty());
  }

  // The other actions do not wait, and a bad value does not stop them.
  const RunResult at = program.Run({"/action=at", modem.PortOption(), "/msg=AT"});
  EXPECT_EQ(at.exit_code, 0) << at;
  EXPECT_THAT(modem.Commands(), ElementsAre("AT"));
}

}  // namespace
