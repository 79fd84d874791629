// `at` run as a user runs it, against the fake modem on a pty. The pause
// that /delay= asks for runs in this process, on a clock that skips it.
// `at` run as a user runs it, against the fake modem on a pty.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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
      {"ERROR and OK in one read: the first final result decides",
       [](FakeModem& m) { m.AddFault("AT+CSQ", Fault::Raw("\r\nERROR\r\n\r\nOK\r\n")); }, "AT+CSQ",
       "Error for AT+CSQ\n", 1},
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

// A reply line that never ends (4 MB of it before the final OK) is looked at
// once as it comes in, not again on every read: the program ends at once.
TEST(AtProgramTest, LongLineWithoutLineEndCostsOnePass) {
  const std::string reply = "\r\n" + std::string(4 << 20, 'A') + "\r\nOK\r\n";
  FakeModem modem;
  modem.SetEcho(false);
  modem.AddFault("AT+CSQ", Fault::Raw(reply));
  Program program;
  program.WriteFile("quorvex.ini", "[Ports]\r\nIR=" + modem.SlavePath() + "\r\n");
  for (const std::string& port : {modem.PortOption(), std::string("/port=IR")}) {
    SCOPED_TRACE(port);
    const RunResult r =
        program.Run({"/action=at", "/msg=AT+CSQ", port}, RunOptions().WithTimeout(std::chrono::seconds(30)));
    // The long line is the reply's information line, printed whole.
    const std::string expected = std::string(4 << 20, 'A') + "\nOK for AT+CSQ\n" + kQuit;
    EXPECT_EQ(r.out.size(), expected.size()) << r.err;
    EXPECT_TRUE(r.out == expected) << "the line and OK for AT+CSQ";
    EXPECT_LT(r.elapsed, 4s) << "each received byte is scanned once";
    modem.FlushLine();
  }
}

// A modem that goes away in the middle of an exchange ends it at once as a
// failure, with a line on stderr; it does not wait out the time limit.
TEST(AtProgramTest, ModemThatVanishesEndsTheExchangeAtOnce) {
  FakeModem modem;
  modem.AddFault("AT+CSQ", Fault::Vanish());
  Program program;
  const RunResult r = program.Run({"/action=at", "/msg=AT+CSQ", modem.PortOption()});
  EXPECT_EQ(r.out, "Error for AT+CSQ\n" + kQuit) << r;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_LT(r.elapsed, 3s) << "not the 10 s time limit";
  EXPECT_EQ(r.err, "quorvex: COM" + modem.SlavePath() + ": the device hung up; its exchanges end at once\n"
                   "quorvex: AT+CSQ: the device hung up\n");
}

// The port is left as the program found it: a terminal stays cooked, a
// modem keeps its speed, whatever the command set while it ran.
TEST(AtProgramTest, PortSettingsAreRestoredWhenTheLinkCloses) {
  FakeModem modem;
  const int fd = ::open(modem.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(fd, &before), 0);
  before.c_lflag |= ICANON | ECHO | ISIG;
  before.c_iflag |= ICRNL;
  before.c_oflag |= OPOST | ONLCR;
  ::cfsetspeed(&before, B38400);
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &before), 0);
  ASSERT_EQ(::tcgetattr(fd, &before), 0);

  Program program;
  const std::vector<std::vector<std::string>> commands = {
      {"/action=init", "/baud=19200", modem.PortOption()},
      {"/action=at", "/msg=AT", modem.PortOption()},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    modem.SetEcho(false);  // a cooked line would echo our own answers back
    const RunResult r = program.Run(command);
    EXPECT_EQ(r.exit_code, 0) << r;
    termios after{};
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(::cfgetospeed(&after), B38400);
  }
  ::close(fd);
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

  modem.AddFault("AT+CMGF", Fault::Raw("\r\nERROR\r\n\r\nOK\r\n"));
  r = program.Run({"/action=at", "/msg=AT+CMGF=0", "/port=IR"});
  EXPECT_EQ(r.out, "Error for AT+CMGF=0\n" + kQuit) << "the first final result decides here too\n" << r;
  EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"AT+CGSN", "AT+CSQ", "AT+CMGF=0"}));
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
    EXPECT_EQ(run.TakeScreen(), "OK for AT\n");
    if (c.pause_ms == 0 && run.SpansMs().empty()) continue;  // written before any wait: no pause at all
    EXPECT_THAT(run.SpansMs(), ElementsAre(AllOf(Ge(c.pause_ms - 500), Le(c.pause_ms + 600))));
  }
}

}  // namespace
