// The SIM PIN from the file that the device's section names (PinFile), as a
// user meets it: asked for with AT+CPIN? before the action, sent at most
// once, refused when the file is not private, and never shown anywhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "support/fake_modem.h"
#include "support/profile_value.h"
#include "support/program.h"
#include "support/skip_idle.h"
#include "support/skipping_clock.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Drives the built program against a fake modem whose SIM waits for kPin, with a profile whose
// device section names pin.txt as PinFile. Each test checks the AT commands the modem received,
// the exit code, the console and error text, and the files left behind. The fixture sets up the
// SIM and the profile, and each test writes the PIN file with the content and mode it needs before
// running an action. Between runs in one test, ClearRecord empties the modem's command record, so
// later checks see only the next run. The last test runs alone on a skipping clock to measure the
// 20 s wait.
const std::string kPin = "73915846";  // digits that no time stamp or PDU here holds
const std::string kQuit = "\nPress ENTER to quit\n";
const std::string kAbcPdu = "0011000A9156193254760000FF0361F118";

// Builds a profile with one section, named COM followed by the fake modem's slave path, whose only
// key is PinFile; the expected errors below show a relative name such as pin.txt reported as
// program_.Path of that name.
std::string Profile(const FakeModem& modem, const std::string& pin_file) {
  return "[COM" + modem.SlavePath() + "]\nPinFile=" + pin_file + "\n";
}

class SimPinTest : public ::testing::Test {
 protected:
  // Every fixture test starts from a SIM that asks for kPin and a profile naming pin.txt, but no
  // pin.txt exists until WritePinFile runs.
  SimPinTest() {
    modem_.SetSim(SimState::kPin);
    modem_.SetPin(kPin);
    program_.WriteFile("quorvex.ini", Profile(modem_, "pin.txt"));
  }

  // Writes the file, then sets its mode with chmod, so the mode is exactly the one asked for
  // whatever mode WriteFile created it with; chmod's result is not checked.
  void WritePinFile(const std::string& content, mode_t mode = 0600) {
    program_.WriteFile("pin.txt", content);
    ::chmod(program_.Path("pin.txt").c_str(), mode);
  }

  // Sends abc to 91234567 with country code 65; the default action is send, and tests pass sendlog
  // where they later read the OutSMS_ log.
  RunResult Send(const std::string& action = "send") {
    return program_.Run({"/action=" + action, modem_.PortOption(), "/ccode=65", "/mobile=91234567", "/msg=abc"});
  }

  // Every byte that the runs left in the program's folder, the PIN file and
  // the program itself aside.
  std::string EverythingStored() const {
    // Joins the bytes of every regular file below the folder in iteration order, which is enough
    // for substring checks; a file named pin.txt or quorvex at any depth is skipped, so a PIN
    // copied into the profile or a log would still be found.
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(program_.folder())) {
      const std::string name = entry.path().filename();
      if (!entry.is_regular_file() || name == "pin.txt" || name == "quorvex") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      all += content.str();
    }
    return all;
  }

  FakeModem modem_;
  Program program_;
};

TEST_F(SimPinTest, PinGoesOnceAndTheActionRuns) {
  WritePinFile(kPin + "\n");

  const RunResult send = Send("sendlog");

  EXPECT_EQ(send.exit_code, 0) << send;
  // Order expected: ask for the SIM state, send the PIN once, ask again and see READY, and only
  // then send the message itself.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPIN?", "AT+CPIN=" + kPin, "AT+CPIN?", "AT+CMGS=16", kAbcPdu));
  EXPECT_THAT(send.out, HasSubstr("OK => 91234567"));
  EXPECT_EQ(send.err, "");

  // The SIM is unlocked now: the next action asks, and sends nothing more.
  modem_.ClearRecord();
  const RunResult status = program_.Run({"/action=status", modem_.PortOption()});
  EXPECT_EQ(status.exit_code, 0) << status;
  EXPECT_THAT(status.out, HasSubstr("\nSIM: ready\n"));
  const std::vector<std::string> asked = modem_.Commands();
  EXPECT_EQ(asked.front(), "AT+CPIN?");
  // The PIN line must not appear at all, not merely come later: an unlocked SIM gets only the
  // question.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "AT+CPIN=" + kPin), 0);

  // Neither output stream of either run may echo the PIN.
  for (const RunResult& r : {send, status}) {
    EXPECT_THAT(r.out, Not(HasSubstr(kPin)));
    EXPECT_THAT(r.err, Not(HasSubstr(kPin)));
  }
  EXPECT_THAT(program_.ReadLog("OutSMS_"), HasSubstr("\"Sent\",\"91234567\""));
  // Covers the profile and every log the two runs wrote, not just OutSMS_.
  EXPECT_THAT(EverythingStored(), Not(HasSubstr(kPin))) << "profile and logs";
}

TEST_F(SimPinTest, WithoutPinFileTheBytesStayAsTheyWere) {
  // Replaces the fixture's profile with one that has no PinFile key, so the program has no PIN to
  // offer.
  program_.WriteFile("quorvex.ini", "[COM" + modem_.SlavePath() + "]\nOutStatus=OK\n");

  const RunResult r = Send();

  EXPECT_EQ(r.exit_code, 1) << r;
  // Received holds the raw bytes, so this shows that no AT+CPIN? went out and the message body
  // never followed the refused AT+CMGS.
  EXPECT_EQ(modem_.Received(), "AT+CMGS=16\r") << "no AT+CPIN?: the locked SIM refuses the message";
  EXPECT_THAT(r.out, HasSubstr("Fail => 91234567"));
}

TEST_F(SimPinTest, WrongPinIsSentOnceAndTheActionFails) {
  // The SIM now wants 11112222, so kPin in the file is wrong.
  modem_.SetPin("11112222");
  WritePinFile(kPin);

  const RunResult r = Send("sendlog");

  EXPECT_EQ(r.exit_code, 1) << r;
  // Exactly one PIN attempt in the run, because three wrong PINs lock the SIM.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPIN?", "AT+CPIN=" + kPin)) << "no second AT+CPIN=, no message";
  EXPECT_EQ(r.err, "quorvex: the SIM refused the PIN from " + program_.Path("pin.txt") +
                       " (+CME ERROR: 16); it is not sent again, as three wrong PINs lock the SIM\n");
  EXPECT_EQ(r.out, kQuit) << "the link counts as not opened: nothing is sent or printed";

  // Runs that follow do not use up the SIM's tries while the file stays as it was.
  modem_.ClearRecord();
  // The file is unchanged, so the earlier refusal holds and nothing reaches the modem, not even
  // AT+CPIN?.
  const RunResult again = Send("sendlog");
  EXPECT_EQ(again.exit_code, 1) << again;
  EXPECT_TRUE(modem_.Commands().empty()) << "the modem hears nothing";
  EXPECT_EQ(again.err, "quorvex: the SIM refused the PIN in " + program_.Path("pin.txt") +
                           " before; it is not sent again until the file changes, as three wrong PINs lock the SIM\n");

  // A corrected file goes again, and its success clears the record.
  WritePinFile("11112222\n");
  const RunResult corrected = Send("sendlog");
  EXPECT_EQ(corrected.exit_code, 0) << corrected;
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPIN?", "AT+CPIN=11112222", "AT+CPIN?", "AT+CMGS=16", kAbcPdu));
  // After the success, the device section's PinRefused key is expected to read empty.
  EXPECT_EQ(ProfileValue(program_.Path("quorvex.ini"), "COM" + modem_.SlavePath(), "PinRefused"), "");
  // The refused PIN must not have been kept in the profile or the logs.
  EXPECT_THAT(EverythingStored(), Not(HasSubstr(kPin)));
}

TEST_F(SimPinTest, SimThatAsksForItsPukGetsNoPin) {
  // A SIM in PUK state answers AT+CPIN? with SIM PUK, and the run stops after that answer without
  // offering the PIN.
  modem_.SetSim(SimState::kPuk);
  WritePinFile(kPin);

  const RunResult r = Send();

  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPIN?"));
  EXPECT_THAT(r.err, HasSubstr("the SIM asks for SIM PUK, not for its PIN"));
}

TEST_F(SimPinTest, ReadySimGetsOnlyTheQuestionAndInitAsksBeforeTheReset) {
  modem_.SetSim(SimState::kReady);
  WritePinFile(kPin);

  const RunResult send = Send();
  EXPECT_EQ(send.exit_code, 0) << send;
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPIN?", "AT+CMGS=16", kAbcPdu));

  // Relocking the SIM before init shows that the PIN step comes ahead of ATZ, so the reset and
  // setup commands reach an unlocked SIM.
  modem_.SetSim(SimState::kPin);
  modem_.ClearRecord();
  const RunResult init = program_.Run({"/action=init", modem_.PortOption(), "/baud=9600"});
  EXPECT_EQ(init.exit_code, 0) << init;
  EXPECT_THAT(modem_.Commands(),
              ElementsAre("AT+CPIN?", "AT+CPIN=" + kPin, "AT+CPIN?", "ATZ", "ATE0", "AT+CMGF=0"));
  EXPECT_THAT(init.out, HasSubstr("GSM Modem/phone IS initialised"));
}

// Each refusal comes before the link opens: the modem hears nothing, and
// the file's content is never shown.
TEST_F(SimPinTest, FileThatIsNotPrivateOrHoldsNoPinIsRefused) {
  struct Case {
    std::string content;
    mode_t mode;
    std::string message;
    const char* note;
  };
  const std::string path = program_.Path("pin.txt");
  // Each mode case leaves one group or others bit set; the content cases cover a non-digit, a
  // command after a carriage return, and three digits, below the 4 to 8 allowed.
  const Case cases[] = {
      {kPin, 0644, path + " is open to group or others (mode 0644); refused", "readable by others"},
      {kPin, 0640, path + " is open to group or others (mode 0640); refused", "readable by the group"},
      {kPin, 0602, path + " is open to group or others (mode 0602); refused", "writable by others"},
      {"7391x846", 0600, path + " does not hold a PIN of 4 to 8 digits on its own; refused", "not digits"},
      {kPin + "\rATD112;", 0600, path + " does not hold a PIN of 4 to 8 digits on its own; refused",
       "a command after the PIN never reaches the modem"},
      {"739", 0600, path + " does not hold a PIN of 4 to 8 digits on its own; refused", "too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    modem_.ClearRecord();
    WritePinFile(c.content, c.mode);

    const RunResult r = Send();

    EXPECT_EQ(r.exit_code, 1) << r;
    // Only mode refusals add the chmod advice; the 0644 case expects quorvex: PinFile <path> is
    // open to group or others (mode 0644); refused, as it holds the SIM PIN (chmod 600 makes it
    // private).
    EXPECT_EQ(r.err, "quorvex: PinFile " + c.message + (c.mode == 0600 ? "\n" : ", as it holds the SIM PIN (chmod 600 makes it private)\n"));
    EXPECT_TRUE(modem_.Commands().empty()) << "the modem hears nothing";
    // The whole file content, including the ATD112; tail, must not be echoed in the error.
    EXPECT_THAT(r.err, Not(HasSubstr(c.content)));
  }
}

TEST_F(SimPinTest, MissingFileFolderOrAnotherUsersFileIsRefused) {
  program_.WriteFile("quorvex.ini", Profile(modem_, program_.Path("no-such-pin")));
  RunResult r = Send();
  EXPECT_EQ(r.exit_code, 1) << r;
  // The error carries the system's text for a missing path.
  EXPECT_EQ(r.err, "quorvex: PinFile " + program_.Path("no-such-pin") + ": No such file or directory\n");

  // PinFile names the program's folder itself, a directory, which fails the regular-file check.
  program_.WriteFile("quorvex.ini", Profile(modem_, program_.folder()));
  r = Send();
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.err, "quorvex: PinFile " + program_.folder() + " is not a regular file; refused\n");
  EXPECT_TRUE(modem_.Commands().empty());

  // Changing a file's owner needs root, so a non-root run stops here after the first two checks
  // have already been made.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
  WritePinFile(kPin);
  // Gives the file to a user and group other than the test's own; ASSERT ends the test if chown
  // fails.
  ASSERT_EQ(::chown(program_.Path("pin.txt").c_str(), 65534, 65534), 0);
  // Points PinFile back at pin.txt, since the check above left the profile naming the folder.
  program_.WriteFile("quorvex.ini", Profile(modem_, "pin.txt"));
  r = Send();
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.err, "quorvex: PinFile " + program_.Path("pin.txt") + " belongs to another user; refused\n");
  EXPECT_TRUE(modem_.Commands().empty());
}

// A SIM that takes its PIN but never reports READY, on a clock that skips
// the waits: the PIN still goes once, and the action fails after 20 s.
TEST(SimPinTimeOutTest, SimThatNeverGetsReadyFailsAfterTwentySeconds) {
  SkippingRun run;
  FakeModem modem;
  modem.SetSim(SimState::kPin);
  modem.SetPin(kPin);
  // Every AT+CPIN? gets this raw SIM PIN reply, even after the PIN has been accepted, so the SIM
  // never reports READY.
  modem.AddFault("AT+CPIN?", Fault::Raw("\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"));
  run.dir().WriteFile("quorvex.ini", Profile(modem, "pin.txt"));
  run.dir().WriteFile("pin.txt", kPin);
  ::chmod(run.dir().Path("pin.txt").c_str(), 0600);

  const int status = run.Run("quorvex /action=send " + modem.PortOption() + " /ccode=65 /mobile=91234567 /msg=abc",
                             modem, SkipBetweenCommands(modem));

  EXPECT_EQ(status, 1);
  const std::vector<std::string> commands = modem.Commands();
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "AT+CPIN=" + kPin), 1);
  // Twenty seconds of asking about once a second gives about twenty questions; the bound of ten
  // leaves room for how the clock skips.
  EXPECT_GE(std::count(commands.begin(), commands.end(), "AT+CPIN?"), 10) << "asked about once a second";
  EXPECT_EQ(commands.back(), "AT+CPIN?") << "nothing is sent";
  // Adds up every span the clock skipped; 19000 to 21500 ms brackets the 20 s limit.
  const int64_t waited = std::accumulate(run.SpansMs().begin(), run.SpansMs().end(), int64_t{0});
  EXPECT_GE(waited, 19000);
  EXPECT_LE(waited, 21500);
  EXPECT_EQ(run.TakeErrors(), "quorvex: the SIM took the PIN from " + run.dir().Path("pin.txt") +
                                  " but did not report READY within 20 s\n");
}

}  // namespace
