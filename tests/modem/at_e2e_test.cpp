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

namespace {

using namespace std::chrono_literals;

const std::string kQuit = "\r\nPress ENTER to quit\r\n";

struct AtCase {
  const char* name;
  std::function<void(FakeModem&)> setup;
  std::string command;
  std::string out;
  int status;
};

TEST(AtProgramTest, ReportsWhetherTheModemAnsweredOk) {
  const AtCase cases[] = {
      {"echoing modem", [](FakeModem&) {}, "AT+CMGF=0", "OK for AT+CMGF=0\r\n", 0},
      {"echo off", [](FakeModem& m) { m.SetEcho(false); }, "AT", "OK for AT\r\n", 0},
      {"ERROR", [](FakeModem& m) { m.AddFault("AT+CSQ", Fault::Error()); }, "AT+CSQ",
       "Error for AT+CSQ\r\n", 1},
      {"+CME ERROR", [](FakeModem&) {}, "AT+CPBS=\"XY\"", "Error for AT+CPBS=\"XY\"\r\n", 1},
      {"LF-only modem", [](FakeModem& m) { m.SetLfOnly(true); }, "AT", "OK for AT\r\n", 0},
      {"reply split over several reads", [](FakeModem& m) { m.AddFault("AT", Fault::Split(6, 20ms)); },
       "AT", "OK for AT\r\n", 0},
      {"ERROR and OK in one read: the first final result decides",
       [](FakeModem& m) { m.AddFault("AT+CSQ", Fault::Raw("\r\nERROR\r\n\r\nOK\r\n")); }, "AT+CSQ",
       "Error for AT+CSQ\r\n", 1},
      {"OK only inside a line, then ERROR",
       [](FakeModem& m) { m.AddFault("AT+CPBR", Fault::Raw("\r\n+CPBR: 1,\"1\",129,\"BOOK\"\r\n\r\nERROR\r\n")); },
       "AT+CPBR=1", "Error for AT+CPBR=1\r\n", 1},
  };
  Program program;
  for (const AtCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeModem modem;
    c.setup(modem);
    const RunResult r = program.Run({"/action=at", "/msg=" + c.command, modem.PortOption()});
    EXPECT_EQ(r.out, c.out + kQuit) << r;
    EXPECT_EQ(r.exit_code, c.status) << r;
    EXPECT_EQ(modem.Commands(), std::vector<std::string>{c.command}) << "sent once, as typed";
  }
}

TEST(AtProgramTest, SilentModemGivesErrorAfterTheTimeLimit) {
  FakeModem modem;
  modem.AddFault("AT", Fault::Silence());
  Program program;
  const RunResult r = program.Run({"/action=at", "/msg=AT", modem.PortOption()});
  EXPECT_EQ(r.out, "Error for AT\r\n" + kQuit) << r;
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
    EXPECT_EQ(r.out, "OK for AT+CSQ\r\n" + kQuit) << r;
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
  EXPECT_EQ(r.out, "Error for AT+CSQ\r\n" + kQuit) << r;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_LT(r.elapsed, 3s) << "not the 10 s time limit";
  EXPECT_EQ(r.err, "quorvex: COM" + modem.SlavePath() + ": the device hung up; its exchanges end at once\n");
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
  RunResult r = program.Run({"/action=at", "/msg=AT", "/port=IR"});
  EXPECT_EQ(r.out, "OK for AT\r\n" + kQuit) << r;
  EXPECT_EQ(r.exit_code, 0);

  modem.AddFault("AT+CSQ", Fault::Error());
  r = program.Run({"/action=at", "/msg=AT+CSQ", "/port=IR"});
  EXPECT_EQ(r.out, "Error for AT+CSQ\r\n" + kQuit) << r;
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_LT(r.elapsed, 5s) << "an error reply ends the wait at once";

  modem.AddFault("AT+CMGF", Fault::Raw("\r\nERROR\r\n\r\nOK\r\n"));
  r = program.Run({"/action=at", "/msg=AT+CMGF=0", "/port=IR"});
  EXPECT_EQ(r.out, "Error for AT+CMGF=0\r\n" + kQuit) << "the first final result decides here too\n" << r;
  EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"AT", "AT+CSQ", "AT+CMGF=0"}));
}

}  // namespace
