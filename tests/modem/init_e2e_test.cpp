// `init` run as a user runs it, against the fake modem on a pty.
#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "support/fake_modem.h"
#include "support/profile_value.h"
#include "support/program.h"

namespace {

using namespace std::chrono_literals;

// Runs the init action as a user would, against a fake modem on a pty, and checks four things: the
// console line, the exit code, the commands the modem received and the Initialisation value left
// in quorvex.ini. The table test gives each case its own fresh modem, with an optional fault or a
// second holder of the port. The last test reaches the modem through the IR name in the profile's
// [Ports] section.
const std::string kQuit = "\nPress ENTER to quit\n";
const std::string kInitialised = "GSM Modem/phone IS initialised\n";
const std::string kNotInitialised = "GSM Modem/phone is NOT initialised\n";

// One case: setup changes the fake modem before the run, out is the line printed before kQuit,
// status is the exit code, and commands is the exact list the modem recorded, empty when the port
// never opened.
struct InitCase {
  const char* name;
  std::function<void(FakeModem&)> setup;
  bool hold_port;  // another program has the port open
  std::string port;  // "" for the fake modem's
  std::string out;
  int status;
  std::vector<std::string> commands;
};

TEST(InitProgramTest, InitialisesOrSaysItDidNotAndRecordsTheOutcome) {
  const std::vector<std::string> all = {"ATZ", "ATE0", "AT+CMGF=0"};
  const InitCase cases[] = {
      {"good modem", [](FakeModem&) {}, false, "", kInitialised, 0, all},
      {"LF-only modem", [](FakeModem& m) { m.SetLfOnly(true); }, false, "", kInitialised, 0, all},
      {"reply split over several reads", [](FakeModem& m) { m.AddFault("AT", Fault::Split(5, 15ms)); },
       false, "", kInitialised, 0, all},
      {"ERROR to the reset", [](FakeModem& m) { m.AddFault("ATZ", Fault::Error()); }, false, "",
       kNotInitialised, 1, {"ATZ"}},
      {"+CMS ERROR to PDU mode", [](FakeModem& m) { m.AddFault("AT+CMGF", Fault::CmsError(302)); },
       false, "", kNotInitialised, 1, all},
      {"path that does not exist", [](FakeModem&) {}, false, "/dev/quorvex-no-such-port",
       kNotInitialised, 1, {}},
      {"port held by another program", [](FakeModem&) {}, true, "", kNotInitialised, 1, {}},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeModem modem;
    c.setup(modem);
    // Declared inside the loop, so a BusyPort is released at the end of its own case, before the
    // next case builds its modem.
    std::unique_ptr<BusyPort> busy;
    if (c.hold_port) busy = std::make_unique<BusyPort>(modem.SlavePath());
    // An empty port means the fake modem's own pty; the nonexistent path never reaches the modem,
    // so its command list stays empty.
    const std::string port = c.port.empty() ? modem.SlavePath() : c.port;

    Program program;
    const RunResult r = program.Run({"/action=init", "/baud=19200", "/stopbits=2", "/port=" + port});
    EXPECT_EQ(r.out, c.out + kQuit) << r;
    EXPECT_EQ(r.exit_code, c.status) << r;
    EXPECT_EQ(modem.Commands(), c.commands);
    // The section is "COM" followed by whatever port was passed, even a /dev path, and a run that
    // could not open its port still records Fail there.
    EXPECT_EQ(ProfileValue(program.Path("quorvex.ini"), "COM" + port, "Initialisation"),
              c.status == 0 ? "OK" : "Fail");
  }
}

TEST(InitProgramTest, InitialisesOverTheInfraredLink) {
  FakeModem modem;
  Program program;
  // The profile maps the name IR to the pty, so /port=IR reaches the fake modem and the outcome
  // lands in section [IR] rather than a COM section.
  program.WriteFile("quorvex.ini", "[Ports]\r\nIR=" + modem.SlavePath() + "\r\n");
  const RunResult r = program.Run({"/action=init", "/baud=9600", "/port=IR"});
  EXPECT_EQ(r.out, kInitialised + kQuit) << r;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"ATZ", "ATE0", "AT+CMGF=0"}));
  EXPECT_EQ(ProfileValue(program.Path("quorvex.ini"), "IR", "Initialisation"), "OK");
}

}  // namespace
