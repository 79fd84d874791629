// The status action as a user runs it against the fake modem: one line per
// query in a fixed order, "unknown" for what the modem refuses or leaves
// unanswered, and nothing set on the modem or stored in the profile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/skipping_clock.h"

namespace {

using ::testing::ElementsAre;

// Runs the status action against fake modems set up in different states and compares its exact
// output, the commands the modem received and the files left behind. Each run gets a fresh
// FakeModem and Program, so no state carries over between cases. The first tests check the printed
// lines against kQueries and the modem's answers. The timeout tests run on a skipping clock and
// check that an unanswered query costs one 5 s wait.
const std::string kQuit = "\nPress ENTER to quit\n";
// The eleven queries status sends, each once and in this order; the printed lines follow the same
// order.
const std::vector<std::string> kQueries = {"AT+CGMI",  "AT+CGMM", "AT+CGMR",  "AT+CGSN",
                                           "AT+CPIN?", "AT+CIMI", "AT+CREG?", "AT+COPS?",
                                           "AT+CSQ",   "AT+CSCA?", "AT+CPMS?"};

// Puts a newline after every line, the last one included, to match the console output.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(StatusTest, ModemStatesLineByLine) {
  struct Case {
    const char* note;
    std::function<void(FakeModem&)> setup;
    std::vector<std::string> lines;
  };
  // Each case changes the default fake modem in setup and lists all eleven lines it should print.
  const Case cases[] = {
      {"a ready modem, echo on", [](FakeModem&) {},
       {"Manufacturer: Example Modems", "Model: EM-100", "Revision: 1.2.3", "IMEI: 490154203237518",
        "SIM: ready", "IMSI: 001010123456789", "Network: registered, home", "Operator: Test Network",
        "Signal: -71 dBm (4 of 5)", "Service centre: +6596845999", "Memory SM: 2 of 30"}},
      {"roaming on a weak signal, echo off, LF line ends",
       [](FakeModem& m) {
         m.SetEcho(false);
         m.SetLfOnly(true);
         // Registration 5 prints as registered, roaming; the next case's 2 prints as searching,
         // with Operator: none.
         m.SetRegistration(5);
         ModemIdentity id;
         // -107 dBm follows from AT+CSQ's scale of -113 + 2 × rssi, here -113 + 6; an rssi of 99
         // gives no figure and prints as unknown.
         id.rssi = 3;
         id.operator_name = "Far Away";
         m.SetIdentity(id);
       },
       {"Manufacturer: Example Modems", "Model: EM-100", "Revision: 1.2.3", "IMEI: 490154203237518",
        "SIM: ready", "IMSI: 001010123456789", "Network: registered, roaming", "Operator: Far Away",
        "Signal: -107 dBm (0 of 5)", "Service centre: +6596845999", "Memory SM: 2 of 30"}},
      {"searching, no signal figure, a control character in the model",
       [](FakeModem& m) {
         m.SetRegistration(2);
         ModemIdentity id;
         id.rssi = 99;
         // The escape byte is printed as the four characters \x1b rather than as the raw byte.
         id.model = "EM\x1b[2J-100";
         m.SetIdentity(id);
       },
       {"Manufacturer: Example Modems", "Model: EM\\x1b[2J-100", "Revision: 1.2.3",
        "IMEI: 490154203237518", "SIM: ready", "IMSI: 001010123456789", "Network: searching", "Operator: none",
        "Signal: unknown", "Service centre: +6596845999", "Memory SM: 2 of 30"}},
      {"a SIM that needs its PIN hides what lives on it", [](FakeModem& m) { m.SetSim(SimState::kPin); },
       {"Manufacturer: Example Modems", "Model: EM-100", "Revision: 1.2.3", "IMEI: 490154203237518",
        "SIM: PIN needed", "IMSI: unknown", "Network: registered, home", "Operator: Test Network",
        "Signal: -71 dBm (4 of 5)", "Service centre: unknown", "Memory: unknown"}},
      {"no SIM at all", [](FakeModem& m) { m.SetSim(SimState::kAbsent); },
       {"Manufacturer: Example Modems", "Model: EM-100", "Revision: 1.2.3", "IMEI: 490154203237518",
        "SIM: not inserted", "IMSI: unknown", "Network: registered, home", "Operator: Test Network",
        "Signal: -71 dBm (4 of 5)", "Service centre: unknown", "Memory: unknown"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    FakeModem modem;
    Program program;
    c.setup(modem);
    // Two stored messages in SM give Memory SM: 2 of 30 when the SIM is ready; a locked or absent
    // SIM turns that line into Memory: unknown.
    modem.AddMessage("SM", 1, MessageStatus::kRead, test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, "a"}));
    modem.AddMessage("SM", 2, MessageStatus::kUnread, test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, "b"}));

    const RunResult r = program.Run({"/action=status", modem.PortOption()});

    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, Lines(c.lines) + kQuit);
    // A locked or missing SIM still gets all eleven questions, and no PIN or setting is sent.
    EXPECT_EQ(modem.Commands(), kQueries) << "questions only, each once, in order";
    EXPECT_FALSE(program.Exists("quorvex.ini")) << "status stores nothing";
  }
}

TEST(StatusTest, RefusedQueriesAreUnknownAndTheRestStillShows) {
  FakeModem modem;
  Program program;
  // CME errors on six queries and a plain ERROR on AT+CGSN all print as unknown, while the other
  // queries still print their answers.
  for (const char* refused : {"AT+CGMR", "AT+CPIN?", "AT+CREG?", "AT+CSQ", "AT+CSCA?", "AT+CPMS?"})
    modem.AddFault(refused, Fault::CmeError(100));
  modem.AddFault("AT+CGSN", Fault::Error());

  const RunResult r = program.Run({"/action=status", modem.PortOption()});

  // Exit 0, because some queries were answered.
  EXPECT_EQ(r.exit_code, 0) << "the modem answered\n" << r;
  EXPECT_EQ(r.out, Lines({"Manufacturer: Example Modems", "Model: EM-100", "Revision: unknown",
                          "IMEI: unknown", "SIM: unknown", "IMSI: 001010123456789", "Network: unknown",
                          "Operator: Test Network", "Signal: unknown", "Service centre: unknown",
                          "Memory: unknown"}) +
                       kQuit);
}

TEST(StatusTest, NoLinkPrintsNothingAndFails) {
  Program program;
  // A port that cannot be opened prints no status lines, only the quit prompt, and the run exits
  // 1.
  const RunResult r = program.Run({"/action=status", "/port=/dev/quorvex-no-such-port"});
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.out, kQuit);
}

// The waits, on a clock that skips the time the modem keeps quiet.
TEST(StatusTimeOutTest, QueryLeftUnansweredIsUnknownAfterFiveSeconds) {
  SkippingRun run;
  FakeModem modem;
  modem.AddFault("AT+CGSN", Fault::Silence());

  // A predicate on the modem's record that turns true once AT+CGSN is the last command sent.
  const int status = run.Run("quorvex /action=status " + modem.PortOption(), modem, [&] {
    const std::vector<std::string> commands = modem.Commands();
    return !commands.empty() && commands.back() == "AT+CGSN";
  });

  EXPECT_EQ(status, 0);
  std::vector<std::string> commands = modem.Commands();
  // Indexes 0 to 3 are AT+CGMI, AT+CGMM, AT+CGMR and AT+CGSN, so index 4 is the plain AT sent
  // after the silence.
  EXPECT_EQ(commands[4], "AT") << "after the silent query the modem is brought back";
  // Removes every plain AT, so the rest can be compared with kQueries.
  std::erase(commands, "AT");
  EXPECT_EQ(commands, kQueries) << "a modem that answered before is asked everything";
  // Exactly one skipped wait, of the 5 s limit.
  EXPECT_THAT(run.SpansMs(), ElementsAre(WaitedOut(5000)));
  const std::string screen = run.TakeScreen();
  EXPECT_THAT(screen, ::testing::HasSubstr("Revision: 1.2.3\nIMEI: unknown\nSIM: ready\n"));
}

TEST(StatusTimeOutTest, SilentModemIsAskedOnceAndTheCommandFails) {
  SkippingRun run;
  FakeModem modem;
  modem.SetEcho(false);
  // With echo off and this fault under the empty key, the test expects no reply to anything, not
  // even an echo.
  modem.AddFault("", Fault::Silence());

  const int status = run.Run("quorvex /action=status " + modem.PortOption(), modem, [&] { return !modem.Commands().empty(); });

  EXPECT_EQ(status, 1) << "nothing answered";
  // After the first unanswered query the other ten are not sent, so only one 5 s wait passes.
  EXPECT_THAT(modem.Commands(), ElementsAre("AT+CGMI")) << "one time limit, not eleven";
  EXPECT_THAT(run.SpansMs(), ElementsAre(WaitedOut(5000)));
  // All eleven lines still print, each of them unknown.
  EXPECT_EQ(run.TakeScreen(), Lines({"Manufacturer: unknown", "Model: unknown", "Revision: unknown", "IMEI: unknown",
                                     "SIM: unknown", "IMSI: unknown", "Network: unknown", "Operator: unknown",
                                     "Signal: unknown", "Service centre: unknown", "Memory: unknown"}));
}

}  // namespace
