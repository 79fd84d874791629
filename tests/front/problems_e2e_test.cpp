// The built program tells every failure that stdout leaves without a
// reason: one line on stderr, "quorvex: " then what failed and why, also
// under /quiet; stdout keeps its own texts, and a record that could not be
// written makes the status 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "store/dates.h"
#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/other_user.h"
#include "support/program.h"

namespace {

using ::testing::HasSubstr;

// Every run that is not under /quiet ends its stdout with this prompt, so the expected texts add
// it as a suffix.
const std::string kQuit = "\nPress ENTER to quit\n";

std::vector<std::string> With(std::vector<std::string> args, bool quiet) {
  // /quiet goes in front of the case's own options, and the rest keep their order.
  if (quiet) args.insert(args.begin(), "/quiet");
  return args;
}

// One run of the program, with its exact stdout, exit status and stderr line.
struct Case {
  std::vector<std::string> args;
  std::string out;  // without /quiet; with it stdout is empty
  int status;
  // Compared whole, trailing newline included; it must be the same with and without /quiet.
  std::string err;
  const char* note;
};

// From the cases: a port or the modem refusing ends with status 1, and a bad option, action or
// list file ends with status 2. The one Program serves every case.
TEST(ProblemLinesTest, EachFailureSaysWhatAndWhyOnStderrAlsoUnderQuiet) {
  FakeModem modem;
  FakeModem busy_modem;
  // The held port stays occupied for the whole test, so the "busy port" case meets a device that
  // is already in use.
  const BusyPort held(busy_modem.SlavePath());
  Program program;
  // A plain file opens but is no serial device. The folder named folder.txt gives a list path that
  // exists but is no regular file.
  program.WriteFile("not-a-port", "a plain file");
  std::filesystem::create_directory(program.Path("folder.txt"));
  const std::string at = "/action=at";
  const Case cases[] = {
      {{at, "/msg=AT", "/port=/dev/quorvex-no-such-port"}, kQuit, 1,
       "quorvex: cannot open /dev/quorvex-no-such-port: No such file or directory\n", "missing port"},
      {{at, "/msg=AT", "/port=" + program.Path("not-a-port")}, kQuit, 1,
       "quorvex: cannot open " + program.Path("not-a-port") + ": not a serial device\n", "a file is no port"},
      {{at, "/msg=AT", "/port=" + busy_modem.SlavePath()}, kQuit, 1,
       "quorvex: cannot open " + busy_modem.SlavePath() + ": Device or resource busy: in use by another program\n",
       "busy port"},
      {{at, "/msg=AT", "/port=x7"}, kQuit, 1,
       "quorvex: cannot open port COMx7: no such port (a number from 1 to 255 or a device path)\n",
       "a name that is no port"},
      {{"/action=frobnicate"}, kQuit, 2,
       "quorvex: unknown action \"frobnicate\" (the actions are init, about, queue, send, sendlog, at, exportphone, exportsim, "
       "importphone, importsim, read, readall, status, listen)\n",
       "unknown action"},
      {{"/baud=fast", "/action=about"}, kQuit, 2, "quorvex: /baud=fast is not a number\n", "bad /baud="},
      {{"/stopbits=300", "/action=init"}, kQuit, 2, "quorvex: /stopbits=300 is out of range\n", "bad /stopbits="},
      {{"/action=send", "/msg=hi", "/mobile=absent.txt"}, "The mobile number is missing!" + kQuit, 2,
       "quorvex: no list of numbers: cannot read absent.txt: No such file or directory\n", "missing list file"},
      {{"/action=send", "/msg=hi", "/mobile=folder.txt"}, "The mobile number is missing!" + kQuit, 2,
       "quorvex: no list of numbers: cannot read folder.txt: not a regular file\n", "a folder as list file"},
      {{at, "/msg=AT+CXYZ", modem.PortOption()}, "Error for AT+CXYZ" "\n" + kQuit, 1,
       "quorvex: AT+CXYZ answered ERROR\n", "the modem's error"},
      {{"/action=readall", "/readmem=XX", modem.PortOption()}, "Read New SMS: Error\n" + kQuit, 1,
       "quorvex: cannot select the message memory XX: AT+CPMS=\"XX\" answered +CMS ERROR: 302 (operation not allowed)\n",
       "a memory the modem does not have"},
  };
  // Each case runs twice, first plain and then under /quiet; only stdout is expected to change.
  for (const Case& c : cases) {
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE(std::string(c.note) + (quiet ? " /quiet" : ""));
      const RunResult r = program.Run(With(c.args, quiet));
      EXPECT_EQ(r.out, quiet ? "" : c.out) << r;
      EXPECT_EQ(r.err, c.err) << r;
      EXPECT_EQ(r.exit_code, c.status) << r;
      // Called after every run, also the runs that never open this modem, so each case starts on a
      // flushed line.
      modem.FlushLine();
    }
  }
}

// Needs a second user: the program runs unprivileged against a line only root may open.
TEST(ProblemLinesTest, PortThatRefusesUsSaysPermissionDenied) {
  FakeModem modem;  // its line is root's and not open to others
  Program program;
  // Skipped rather than failed when the test is not root or the program's folder cannot be reached
  // by the other user.
  if (!RunningAsRoot() || !OthersCanReach(program)) GTEST_SKIP() << "needs root to run the program as another user";
  const RunResult r = program.Run({"/action=at", "/msg=AT", modem.PortOption()}, Unprivileged(program));
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.err, "quorvex: cannot open " + modem.SlavePath() + ": Permission denied\n");
}

// The program runs without the right to write into logs/; the modem and
// its line are as usual.
class ReadOnlyLogsTest : public ::testing::Test {
 protected:
  // Every test of this fixture is skipped when an unprivileged user cannot run the program from
  // its folder.
  void SetUp() override {
    if (!CanRunUnprivileged(program_)) GTEST_SKIP() << "the folder is out of reach of an unprivileged user";
  }

  // Order matters here. logs/.keep is written while the folder is still writable, and the run
  // options are taken before the folder is locked. The modem line is opened to all so that only
  // the log folder is out of reach. Mode 0555 then drops write permission on logs/ for everyone.
  RunOptions TakeAwayTheLogFolder() {
    program_.WriteFile("logs/.keep", "");
    const RunOptions options = Unprivileged(program_);
    OpenToAll(modem_.SlavePath());
    ::chmod(program_.Path("logs").c_str(), 0555);
    return options;
  }

  // The path the program would write for today. For example, prefix "OutSMS_" gives logs/OutSMS_
  // followed by FormatFileDate of the current time and ".txt".
  std::string Log(const std::string& prefix) const {
    return program_.Path("logs/" + prefix + FormatFileDate(std::time(nullptr)) + ".txt");
  }

  FakeModem modem_;
  Program program_;
};

// The two sends go out, but each of them loses its log record. The status is 1, and stderr carries
// one line, not one line per number.
TEST_F(ReadOnlyLogsTest, SendlogSendsButFailsForTheLostRecords) {
  const RunOptions options = TakeAwayTheLogFolder();
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "/quiet" : "");
    // Clears the fake modem's record so SentPdus counts only this pass's messages.
    modem_.ClearRecord();
    const RunResult r = program_.Run(
        With({"/action=sendlog", modem_.PortOption(), "/ccode=65", "/mobile=91234567;99876543", "/msg=abc"}, quiet),
        options);
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_EQ(modem_.SentPdus().size(), 2u) << "the messages went out";
    if (!quiet) {
      // The last number's OK line shows the sending itself went through.
      EXPECT_THAT(r.out, HasSubstr("OK => 99876543 @ ")) << r;
    }
    EXPECT_EQ(r.err, "quorvex: cannot write " + Log("OutSMS_") + ": Permission denied\n")
        << "one cause, said once\n" << r;
  }
  // After both passes the folder holds only the file put there before it was locked.
  EXPECT_EQ(program_.Logs(), std::vector<std::string>{".keep"});
}

// Two unread messages are in SM. Reading them into a file fails, so the messages must stay on the
// modem.
TEST_F(ReadOnlyLogsTest, ReadallWithFileKeepsTheMessagesAndFails) {
  using test_pdu::DeliverPdu;
  modem_.AddMessage("SM", 1, MessageStatus::kUnread, DeliverPdu({"6591234567", test_pdu::kInternational, "one"}));
  modem_.AddMessage("SM", 2, MessageStatus::kUnread, DeliverPdu({"6591234568", test_pdu::kInternational, "two"}));
  const RunOptions options = TakeAwayTheLogFolder();
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "/quiet" : "");
    const RunResult r =
        program_.Run(With({"/action=readall", modem_.PortOption(), "/newsms=file"}, quiet), options);
    EXPECT_EQ(r.exit_code, 1) << r;
    if (!quiet) {
      EXPECT_THAT(r.out, HasSubstr("SMS 2 stays in the memory: its record could not be written")) << r;
    }
    EXPECT_EQ(r.err, "quorvex: cannot write " + Log("InSMS_") + ": Permission denied\n") << r;
    // Both passes see the same two messages, because none is deleted while its record is missing.
    EXPECT_EQ(modem_.Messages("SM").size(), 2u) << "nothing deleted without its record";
  }
}

// The contact entry still prints on stdout, but stderr says the contacts were not saved, and the
// status is 1.
TEST_F(ReadOnlyLogsTest, ImportsimPrintsTheEntriesButNeverSaysSaved) {
  modem_.AddContact("SM", 1, "91234567", 129, "Ann");
  const RunOptions options = TakeAwayTheLogFolder();
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "/quiet" : "");
    const RunResult r = program_.Run(With({"/action=importsim", modem_.PortOption()}, quiet), options);
    EXPECT_EQ(r.exit_code, 1) << r;
    // The entry is printed as index,"number",type,"name", the form the modem's store gives.
    EXPECT_EQ(r.out, quiet ? "" : "1,\"91234567\",129,\"Ann\"\n" + kQuit) << r;
    EXPECT_EQ(r.err, "quorvex: contacts not saved: cannot write " + Log("SIMContacts_") + ": Permission denied\n")
        << r;
  }
}

// /ccode= takes one to three digits, with an optional leading +. The + is not stored: "+44" is
// kept as "44". Blanks, dots, a lone + and four digits are refused.
TEST(CountryCodeOptionTest, OnlyOneToThreeDigitsAreStored) {
  const struct {
    const char* value;
    const char* stored;  // nullptr: refused, the profile unchanged
  } cases[] = {
      {"abc", nullptr}, {"1234", nullptr}, {"", nullptr}, {"6 5", nullptr}, {"+", nullptr}, {"4.4", nullptr},
      {"44", "44"},     {"+44", "44"},     {"1", "1"},    {"998", "998"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A fresh Program for each case, so every case starts from the same profile.
    Program program;
    // CRLF line ends; the profile is compared byte for byte, so a kept value leaves the file as it
    // was.
    const std::string before = "[Defaults]\r\nCountryCode=65\r\n";
    program.WriteFile("quorvex.ini", before);
    const RunResult r = program.Run({std::string("/ccode=") + c.value, "/action=about"});
    // A refused code ends with status 2 and a line on stdout, and the profile is not touched.
    if (c.stored == nullptr) {
      EXPECT_EQ(r.exit_code, 2) << r;
      EXPECT_EQ(r.out, "Invalid country code (1-3 digits)\n" + kQuit);
      EXPECT_EQ(program.ReadFile("quorvex.ini"), before);
    } else {
      EXPECT_EQ(r.exit_code, 0) << r;
      EXPECT_THAT(r.out, HasSubstr("Quorvex version"));
      EXPECT_EQ(program.ReadFile("quorvex.ini"), "[Defaults]\r\nCountryCode=" + std::string(c.stored) + "\r\n");
    }
    // A country code problem is never told on stderr, whether it was refused or stored.
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
