// `at` run as a user runs it, against the fake modem on a pty. The pause
// that /delay= asks for runs in this process, on a clock that skips it.
#include <chrono>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_modem.h"
#include "support/program.h"
#include "support/skipping_clock.h"

namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Ge;
using ::testing::Le;

const std::string kQuit = "\nPress ENTER to quit\n";

struct AtCase {
  const char* name;
  std::function<void(FakeModem&)> setup;
  std::string command;
  std::string out;
  int status;
};

TEST(AtProgramTest, ReportsWhetherTheModemAnsweredOk) {
  const AtCase cases[] = {
      {"echoing modem", [](FakeModem&) {}, "AT+CMGF=0", "OK for AT+CMGF=0\n", 0},
      {"echo off", [](FakeModem& m) { m.SetEcho(false); }, "AT", "OK for AT\n", 0},
      {"information line, echo left out", [](FakeModem&) {}, "AT+CSQ", "+CSQ: 21,99\nOK for AT+CSQ\n", 0},
      {"information lines of an LF-only modem", [](FakeModem& m) { m.SetLfOnly(true); }, "AT+CGMI",
       "Example Modems\nOK for AT+CGMI\n", 0},
      {"several lines, split over several reads",
       [](FakeModem& m) { m.AddFault("AT+CPBR", Fault::Split(5, 20ms)); }, "AT+CPBR=?",
       "+CPBR: (1-250),40,14\nOK for AT+CPBR=?\n", 0},
      {"ERROR", [](FakeModem& m) { m.AddFault("AT+CSQ", Fault::Error()); }, "AT+CSQ",
       "Error for AT+CSQ\n", 1},
      {"+CME ERROR with its meaning", [](FakeModem&) {}, "AT+CPBS=\"XY\"",
       "+CME ERROR: 3 (operation not allowed)\nError for AT+CPBS=\"XY\"\n", 1},
      {"+CMS ERROR with its meaning", [](FakeModem&) {}, "AT+CMGD=9",
       "+CMS ERROR: 321 (invalid memory index)\nError for AT+CMGD=9\n", 1},
      {"+CMS ERROR of no known meaning", [](FakeModem& m) { m.AddFault("AT+CMGD", Fault::CmsError(999)); },
       "AT+CMGD=1", "+CMS ERROR: 999\nError for AT+CMGD=1\n", 1},
      {"LF-only modem", [](FakeModem& m) { m.SetLfOnly(true); }, "AT", "OK for AT\n", 0},
      {"reply split over several reads", [](FakeModem& m) { m.AddFault("AT", Fault::Split(6, 20ms)); },
       "AT", "OK for AT\n", 0},
      {"OK only inside a line, then ERROR",
       [](FakeModem& m) { m.AddFault("AT+CPBR", Fault::Raw("\r\n+CPBR: 1,\"1\",129,\"BOOK\"\r\n\r\nERROR\r\n")); },
       "AT+CPBR=1", "+CPBR: 1,\"1\",129,\"BOOK\"\nError for AT+CPBR=1\n", 1},
      {"control characters shown, never obeyed",
       [](FakeModem& m) { m.AddFault("AT+CGMM", Fault::Raw("\r\nEM\x1b]0;x\x07\r\n\r\nOK\r\n")); }, "AT+CGMM",
       "EM\\x1b]0;x\\x07\nOK for AT+CGMM\n", 0},
  };
  Program program;
  for (const AtCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeModem modem;
    c.setup(modem);
    const RunResult r = program.Run({"/action=at", "/msg=" + c.command, modem.PortOption()});
    EXPECT_EQ(r.out, c.out + kQuit) << r;
    EXPECT_EQ(r.exit_code, c.status) << r;
    EXPECT_EQ(modem.Received(), c.command + "\r") << "sent once, as typed, ended by CR alone";
  }
}

TEST(AtProgramTest, SilentModemGivesErrorAfterTheTimeLimit) {
  FakeModem modem;
  modem.AddFault("AT", Fault::Silence());
  Program program;
  const RunResult r = program.Run({"/action=at", "/msg=AT", modem.PortOption()});
  EXPECT_EQ(r.out, "Error for AT\n" + kQuit) << r;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_GE(r.elapsed, 9s);
  EXPECT_LT(r.elapsed, 11s);
}

TEST(AtProgramTest, PortThatCannotBeOpenedPrintsNothing) {
  Program program;
  const RunResult r = program.Run({"/action=at", "/msg=AT", "/port=/dev/quorvex-no-such-port"});
  EXPECT_EQ(r.out, kQuit) << r;
  EXPECT_EQ(r.exit_code, 1);
}

TEST(AtProgramTest, InfraredLinkOnThePortNamedInTheProfile) {
  FakeModem modem;
  Program program;
  program.WriteFile("quorvex.ini", "[Ports]\r\nIR=" + modem.SlavePath() + "\r\n");
  RunResult r = program.Run({"/action=at", "/msg=AT+CGSN", "/port=IR"});
  EXPECT_EQ(r.out, "490154203237518\nOK for AT+CGSN\n" + kQuit) << r;
  EXPECT_EQ(r.exit_code, 0);

  modem.AddFault("AT+CSQ", Fault::Error());
  r = program.Run({"/action=at", "/msg=AT+CSQ", "/port=IR"});
  EXPECT_EQ(r.out, "Error for AT+CSQ\n" + kQuit) << r;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_LT(r.elapsed, 5s) << "an error reply ends the wait at once";
  EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"AT+CGSN", "AT+CSQ"}));
}

// The pause counts from the nearest whole second of the clock, so it comes
// out up to half a second shorter or longer than asked; its span ends with
// the command's write.
TEST(AtDelayTest, PausesTheGivenSecondsAtMostTenBeforeTheCommand) {
  struct Case {
    std::string option;
    int64_t pause_ms;
  };
  const Case cases[] = {{"", 0}, {" /delay=3", 3000}, {" /delay=25", 10000}};
  SkippingRun run;
  FakeModem modem;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    modem.ClearRecord();
    EXPECT_EQ(run.Run("quorvex /action=at /msg=AT " + modem.PortOption() + c.option, modem,
                      [&] { return modem.Commands().empty(); }),
              0);
    EXPECT_THAT(run.SpansMs(), ElementsAre(AllOf(Ge(c.pause_ms - 500), Le(c.pause_ms + 600))));
    EXPECT_EQ(run.TakeScreen(), "OK for AT\n");
  }
}

}  // namespace
