// send and sendlog run as a user runs them, against the fake modem on a
// pseudo-terminal: what the modem receives byte for byte, the console lines,
// the port's OutStatus, the send log and the exit status. The time-outs run
// in this process instead, on a clock that skips the waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "store/dates.h"
#include "support/fake_modem.h"
#include "support/profile_value.h"
#include "support/program.h"
#include "support/skipping_clock.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kQuit = "\nPress ENTER to quit\n";
const std::string kCtrlZ = "\x1a";
// 91234567 with country code 65, text "abc", 7-bit: the worked example.
const std::string kAbcPdu = "0011000A9156193254760000FF0361F118";

// The console text with every date and time after "Begins at: " and " @ "
// replaced by <time>; the rest must match exactly.
std::string Masked(const std::string& out) {
  static const std::regex time_text("(Begins at: | @ )[^\r\n]+\n");
  return std::regex_replace(out, time_text, "$1<time>\n");
}

std::string OutStatus(const std::string& folder_path, const FakeModem& modem) {
  return ProfileValue(folder_path + "/quorvex.ini", "COM" + modem.SlavePath(), "OutStatus");
}

class SendTest : public ::testing::Test {
 protected:
  RunResult Send(const std::string& action, const std::string& mobile, const std::string& text) {
    return program_.Run({"/action=" + action, modem_.PortOption(), "/ccode=65", "/mobile=" + mobile,
                         "/msg=" + text});
  }

  FakeModem modem_;
  Program program_;
};

TEST_F(SendTest, WorkedExampleArrivesDigitForDigitAndSendKeepsNoLog) {
  const RunResult r = Send("send", "91234567", "abc");

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(modem_.Received(), "AT+CMGS=16\r" + kAbcPdu + kCtrlZ);
  EXPECT_EQ(Masked(r.out), "Begins at: <time>\nOK => 91234567 @ <time>\n" + kQuit);
  EXPECT_EQ(OutStatus(program_.folder(), modem_), "OK");
  EXPECT_FALSE(program_.Exists("logs")) << "send appends nothing and creates no log folder";
}

TEST_F(SendTest, InfraredLinkIsClosedAfterEachPduAndOpenedAnewForTheNext) {
  program_.WriteFile("quorvex.ini", "[Ports]\r\nIR=" + modem_.SlavePath() + "\r\n");
  const RunResult r = program_.Run({"/action=send", "/port=IR", "/ccode=65", "/mobile=91234567;99876543", "/msg=abc"});
  ASSERT_EQ(r.exit_code, 0) << r;
  ASSERT_EQ(modem_.Commands().size(), 4u);

  // Between the first PDU (command 2) and the second AT+CMGS (command 3):
  // a close, then an open.
  bool closed = false;
  bool reopened = false;
  for (const FakeModem::LinkEvent& e : modem_.LinkEvents()) {
    if (e.commands_before != 2) continue;
    if (!e.opened) closed = true;
    if (e.opened && closed) reopened = true;
  }
  EXPECT_TRUE(closed && reopened) << "the end-of-message code ends the link; the next number opens a new one";
}

// Over the infrared link the reply after a PDU must hold the confirmation,
// as on a serial port; and what goes into OutStatus is the reply, not the
// blanks of the reply buffer behind it.
TEST_F(SendTest, InfraredLinkWantsTheConfirmationAndRecordsTheReplyWithoutPadding) {
  program_.WriteFile("quorvex.ini", "[Ports]\r\nIR=" + modem_.SlavePath() + "\r\n");
  struct Case {
    Fault fault;
    std::string status_ends;
    const char* note;
  };
  const Case cases[] = {
      {Fault::Raw("\r\nOK\r\n").AfterPdu(), kAbcPdu + " OK", "a bare OK confirms nothing"},
      {Fault::CmsError(500).AfterPdu(), "+CMS ERROR: 500", "an error reply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    modem_.ClearFaults();
    modem_.AddFault("AT+CMGS", c.fault);

    const RunResult r =
        program_.Run({"/action=send", "/port=IR", "/ccode=65", "/mobile=91234567", "/msg=abc"});

    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_EQ(Masked(r.out), "Begins at: <time>\nFail => 91234567 @ <time>\n" + kQuit);
    const std::string status = ProfileValue(program_.Path("quorvex.ini"), "IR", "OutStatus");
    EXPECT_THAT(status, StartsWith("Buffer: "));
    EXPECT_THAT(status, EndsWith(c.status_ends)) << "no blanks after the reply";
    EXPECT_LT(program_.ReadFile("quorvex.ini").size(), 500u);
  }
}

TEST_F(SendTest, TextsGoOutInTheirAlphabet) {
  struct Case {
    std::string text;
    std::string command;
    std::string pdu;
    const char* note;
  };
  const Case cases[] = {
      {"Привет", "AT+CMGS=25", "0011000A9156193254760008FF0C041F04400438043204350442",
       "a Cyrillic text goes as UCS2"},
      {"a{b}", "AT+CMGS=19", "0011000A9156193254760000FF06E10D4ABC4901",
       "braces go through the extension table: 6 septets"},
      {"@£$", "AT+CMGS=16", "0011000A9156193254760000FF03808000", "GSM codes 0, 1 and 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    modem_.ClearRecord();
    const RunResult r = Send("send", "91234567", c.text);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_THAT(modem_.Commands(), ElementsAre(c.command, c.pdu));
    EXPECT_THAT(modem_.SentPdus(), ElementsAre(c.pdu));
  }
}

TEST_F(SendTest, ListSkipsShortItemsLogsEveryNumberAndGoesOnAfterAFailure) {
  modem_.AddFault("AT+CMGS", Fault::Error().Nth(1));  // the first number is refused
  const std::string text = "Say \"hi\", then go";

  const RunResult r = Send("sendlog", "91234567;;123;99876543", text);

  EXPECT_EQ(r.exit_code, 1) << "one number was not sent, though the last one was\n" << r;
  EXPECT_EQ(Masked(r.out),
            "Begins at: <time>\nFail => 91234567 @ <time>\nOK => 99876543 @ <time>\n" + kQuit);
  ASSERT_EQ(modem_.Commands().size(), 3u) << "the empty item and 123 are never sent";
  EXPECT_EQ(modem_.Commands()[1], "AT+CMGS=28") << "17 septets in 15 octets after 13 of header";
  EXPECT_EQ(OutStatus(program_.folder(), modem_), "OK") << "the last number's outcome";

  // One file for the day; each record is CSV with the text's quotes doubled.
  const std::string log_name = "OutSMS_" + FormatFileDate(std::time(nullptr)) + ".txt";
  EXPECT_THAT(program_.Logs(), ElementsAre(log_name));
  const std::string device = "COM" + modem_.SlavePath();
  const std::string when = R"("\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}")";
  const std::string fields = R"(,"Say ""hi"", then go",")" + device + "\"\n";
  const std::regex log(R"("Fail","91234567",)" + when + fields + R"("Sent","99876543",)" + when + fields);
  const std::string content = program_.ReadFile("logs/" + log_name);
  EXPECT_TRUE(std::regex_match(content, log)) << content;
}

TEST_F(SendTest, ListFileOfContactLinesSendsItsNumbers) {
  program_.WriteFile("friends.txt", "1,\"+91234567\",145,\"Ann\"\r\n2,\"99876543\",129,\"Bob\"\r\n");

  const RunResult r = Send("send", "friends.txt", "abc");

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(Masked(r.out),
            "Begins at: <time>\nOK => 91234567 @ <time>\nOK => 99876543 @ <time>\n" + kQuit);
  EXPECT_THAT(modem_.SentPdus(),
              ElementsAre(kAbcPdu, "0011000A9156997856340000FF0361F118"));
}

TEST_F(SendTest, ListFileWithAByteOrderMarkKeepsItsFirstNumber) {
  program_.WriteFile("bom.txt", "\xEF\xBB\xBF" "91234567\r\n99876543\r\n");

  const RunResult r = Send("send", "bom.txt", "abc");

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(modem_.SentPdus(), ElementsAre(kAbcPdu, "0011000A9156997856340000FF0361F118"));
}

// No country code stored: a local number goes out as typed, of unknown type
// (81), never as the international number +91234567 (91). A stored code
// that is no code counts as none, and stderr says so.
TEST_F(SendTest, LocalNumberWithoutACountryCodeGoesAsTypedOfUnknownType) {
  const std::string local_pdu = "0011000881193254760000FF0361F118";
  const struct {
    const char* profile;
    std::string err;
  } cases[] = {
      {"", ""},
      {"[Defaults]\nCountryCode=abc\n",
       "quorvex: the country code \"abc\" in " + program_.Path("quorvex.ini") +
           " is not 1 to 3 digits; local numbers are taken as they are\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    modem_.ClearRecord();
    program_.WriteFile("quorvex.ini", c.profile);
    const RunResult r = program_.Run({"/action=send", modem_.PortOption(), "/mobile=91234567;99876543", "/msg=abc"});
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_THAT(modem_.SentPdus(), ElementsAre(local_pdu, "0011000881997856340000FF0361F118"));
    EXPECT_EQ(r.err, c.err) << "said once for both numbers";
  }
}

// Each case is one run with one number; the modem misbehaves after the
// command or after the PDU.
TEST_F(SendTest, ModemRefusalsFailTheNumberAndNameTheirCause) {
  struct Case {
    std::string prefix;
    Fault fault;
    std::vector<std::string> commands;
    std::string status;
    std::string err;  // the reason on stderr
    const char* note;
  };
  const Case cases[] = {
      {"AT+CMGS", Fault::Error(), {"AT+CMGS=16"}, "Error", "AT+CMGS=16 answered ERROR",
       "ERROR to the command: no PDU"},
      {"AT+CMGS", Fault::CmsError(500).AfterPdu(), {"AT+CMGS=16", kAbcPdu}, "Buffer: +CMS ERROR: 500",
       "the message answered +CMS ERROR: 500 (unknown error)", "the cause from +CMS on"},
      {"AT+CMGS", Fault::Raw("\r\nERROR\r\n").AfterPdu(), {"AT+CMGS=16", kAbcPdu},
       "Buffer: " + kAbcPdu + " ERROR", "the message answered ERROR", "no +CMS: all that came, the echo included"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    modem_.ClearFaults();
    modem_.ClearRecord();
    modem_.AddFault(c.prefix, c.fault);

    const RunResult r = Send("send", "91234567", "abc");

    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_EQ(Masked(r.out), "Begins at: <time>\nFail => 91234567 @ <time>\n" + kQuit);
    EXPECT_EQ(modem_.Commands(), c.commands);
    EXPECT_THAT(OutStatus(program_.folder(), modem_), HasSubstr(c.status));
    EXPECT_EQ(r.err, "quorvex: 91234567 not sent: " + c.err + "\n");
    EXPECT_EQ(modem_.Received().find(kCtrlZ) != std::string::npos, c.commands.size() == 2)
        << "a PDU goes out only after a command that was not refused";
    modem_.FlushLine();
  }
}

TEST_F(SendTest, NothingSentWhenTheLinkFailsOrNoItemIsANumber) {
  const RunResult no_link = program_.Run(
      {"/action=sendlog", "/port=/dev/quorvex-no-such-port", "/mobile=91234567", "/msg=abc"});
  EXPECT_EQ(no_link.exit_code, 1) << no_link;
  EXPECT_EQ(no_link.out, kQuit) << "nothing is printed when the link does not open";
  EXPECT_EQ(no_link.err, "quorvex: cannot open /dev/quorvex-no-such-port: No such file or directory\n");

  const RunResult short_items = Send("sendlog", "123;12", "abc");
  EXPECT_EQ(short_items.exit_code, 1) << "no number was sent\n" << short_items;
  EXPECT_EQ(Masked(short_items.out), "Begins at: <time>\n" + kQuit);
  EXPECT_EQ(short_items.err, "quorvex: nothing sent: no item of the list is a number of 4 characters or more\n");
  EXPECT_TRUE(modem_.Commands().empty());
  EXPECT_FALSE(program_.Exists("logs"));
}

// The two waits of a submission run out in one run, in this process on a
// clock that skips the time the modem keeps quiet: the first number never
// gets its ">" prompt (its PDU goes out after up to 8 s and is taken), the
// second gets no confirmation within 15 s.
TEST(SendTimeOutTest, MissingPromptStillSendsAndMissingConfirmationTimesOut) {
  SkippingRun run;
  FakeModem modem;
  modem.AddFault("AT+CMGS", Fault::NoPrompt().Nth(1));
  modem.AddFault("AT+CMGS", Fault::Silence().AfterPdu().Nth(2));

  const int status = run.Run(
      "quorvex /action=sendlog " + modem.PortOption() + " /ccode=65 /mobile=91234567;99876543 /msg=abc", modem,
      [&] {
        const size_t commands = modem.Commands().size();
        return commands == 1 || commands == 5;  // the first command, the second PDU
      });

  EXPECT_EQ(status, 1);
  EXPECT_EQ(Masked(run.TakeScreen()),
            "Begins at: <time>\nOK => 91234567 @ <time>\nFail => 99876543 @ <time>\n");
  EXPECT_THAT(modem.Commands(), ElementsAre("AT+CMGS=16", kAbcPdu, "AT", "AT+CMGS=16",
                                            "0011000A9156997856340000FF0361F118"))
      << "both PDUs were written";
  EXPECT_THAT(run.SpansMs(), ElementsAre(WaitedOut(8000), WaitedOut(15000)))
      << "the first PDU went out once the prompt's wait had run out; the confirmation's wait ran to its limit";
  EXPECT_EQ(OutStatus(run.dir().path(), modem), "TimeOut");
  const std::vector<std::string> logs = run.dir().List("logs");
  ASSERT_THAT(logs, ElementsAre(StartsWith("OutSMS_")));
  const std::string log = run.dir().ReadFile("logs/" + logs[0]);
  EXPECT_THAT(log, HasSubstr("\"Sent\",\"91234567\""));
  EXPECT_THAT(log, HasSubstr("\"Fail\",\"99876543\""));
}

// The first number's confirmation comes late: 24 s after its PDU, where the
// wait ends after 15 s; the second number is refused with +CMS ERROR: 500.
// The modem is busy until then and reads nothing. Time is skipped while it
// is busy, up to 24 s; then the program waits in real time until the modem
// answers. The late confirmation is read off while the modem is brought
// back, and is never taken for the second number's.
TEST(SendTimeOutTest, LateConfirmationIsNeverTakenForTheNextNumber) {
  using namespace std::chrono_literals;
  SkippingRun run;
  FakeModem modem;
  modem.AddFault("AT+CMGS", Fault::Delay(2500ms).AfterPdu().Nth(1));
  modem.AddFault("AT+CMGS", Fault::CmsError(500).AfterPdu().Nth(2));
  int64_t first_pdu_ms = -1;

  const int status = run.Run(
      "quorvex /action=sendlog " + modem.PortOption() + " /ccode=65 /mobile=91234567;99876543 /msg=abc", modem,
      [&] {
        if (modem.Commands().size() != 2) return false;  // the modem is busy with the first PDU
        if (first_pdu_ms < 0) first_pdu_ms = run.NowMs();
        return run.NowMs() < first_pdu_ms + 24000;
      });

  EXPECT_EQ(status, 1);
  EXPECT_EQ(Masked(run.TakeScreen()),
            "Begins at: <time>\nFail => 91234567 @ <time>\nFail => 99876543 @ <time>\n");
  std::vector<std::string> commands = modem.Commands();
  ASSERT_GE(commands.size(), 5u);
  EXPECT_EQ(commands[2], "AT") << "brought back before the second number";
  std::erase(commands, "AT");
  EXPECT_THAT(commands, ElementsAre("AT+CMGS=16", kAbcPdu, "AT+CMGS=16", "0011000A9156997856340000FF0361F118"));
  EXPECT_THAT(run.TakeErrors(), HasSubstr("a reply came after its time limit and was not counted: +CMGS: 1"));
  EXPECT_THAT(OutStatus(run.dir().path(), modem), HasSubstr("+CMS ERROR: 500"));
  const std::vector<std::string> logs = run.dir().List("logs");
  ASSERT_THAT(logs, ElementsAre(StartsWith("OutSMS_")));
  const std::string log = run.dir().ReadFile("logs/" + logs[0]);
  EXPECT_THAT(log, HasSubstr("\"Fail\",\"91234567\""));
  EXPECT_THAT(log, HasSubstr("\"Fail\",\"99876543\""));
  EXPECT_THAT(log, Not(HasSubstr("\"Sent\"")));
}

}  // namespace
