// read and readall run as a user runs them, against the fake modem on a
// pseudo-terminal: the printed blocks, what the modem is asked, what stays
// in its memories, the received-message log, the port's InStatus and the
// programs that the run reaction starts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/profile_value.h"
#include "support/program.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using test_pdu::Deliver;
using test_pdu::DeliverPdu;
using test_pdu::kInternational;
using test_pdu::kNational;

const std::string kQuit = "\nPress ENTER to quit\n";
const std::string kCompleted = "Read New SMS: Completed\n";
const std::string kError = "Read New SMS: Error\n";
const std::string kTime = "2026-Mar-14 09:15:30";
const std::string kSmsc = "6512345678";

std::string Block(const std::string& from, const std::string& text, const std::string& time = kTime) {
  return "NewSMS=> From: " + from + "\nMessage: " + text + "\nTime:  " + time + "\nSMSC: " + kSmsc +
         "\n";
}

std::string Record(const std::string& from, const std::string& text, const std::string& device,
                   const std::string& time = kTime) {
  return "\"" + from + "\",\"" + time + "\",\"" + text + "\",\"" + kSmsc + "\",\"" + device + "\"\n\n";
}

std::vector<int> Indexes(const FakeModem& modem, const std::string& memory) {
  std::vector<int> out;
  for (const StoredMessage& m : modem.Messages(memory)) out.push_back(m.index);
  return out;
}

// InStatus in the port's section of the profile; "" when absent.
std::string InStatus(const Program& program, const FakeModem& modem) {
  return ProfileValue(program.Path("quorvex.ini"), "COM" + modem.SlavePath(), "InStatus");
}

class ReadTest : public ::testing::Test {
 protected:
  void Store(const std::string& memory, int index, const Deliver& d,
             MessageStatus status = MessageStatus::kUnread) {
    modem_.AddMessage(memory, index, status, DeliverPdu(d));
  }

  RunResult Read(const std::string& action, std::vector<std::string> more = {},
                 const RunOptions& options = {}) {
    std::vector<std::string> args = {"/action=" + action, modem_.PortOption(), "/ccode=65"};
    args.insert(args.end(), more.begin(), more.end());
    return program_.Run(args, options);
  }

  std::string Device() const { return "COM" + modem_.SlavePath(); }

  std::string Status() const { return InStatus(program_, modem_); }

  FakeModem modem_;
  Program program_;
};

TEST(DeliverPduHelperTest, BuildsTheWorkedExample) {
  const std::string pdu = DeliverPdu({"6591234567", kInternational, "abc", false, "050614123456"});
  // The worked example, with the time-zone digits "00" instead of "23".
  EXPECT_EQ(pdu, "06915621436587040A915619325476000050604121436500" "0361F118");
}

TEST_F(ReadTest, ReadAllPrintsEveryKindOfMessageAndEmptiesTheMemory) {
  Store("SM", 1, {"6591234567", kInternational, "Hello world"});
  Store("SM", 2, {"98765432", kNational, "Привет, мир", true});
  Store("SM", 3, {"123456", kNational, "Price 5€ [ok] {x} ~|^\\ @$_"});
  Store("SM", 7, {"31641600986", kInternational, "Seen before", false, "251231235959"}, MessageStatus::kRead);

  const RunResult r = Read("readall");

  EXPECT_EQ(r.out, Block("6591234567", "Hello world") + Block("6598765432", "Привет, мир") +
                       Block("123456", "Price 5€ [ok] {x} ~|^\\ @$_") +
                       Block("31641600986", "Seen before", "2025-Dec-31 23:59:59") + kCompleted + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=1", "AT+CMGD=2",
                                             "AT+CMGD=3", "AT+CMGD=7"));
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre());
  EXPECT_EQ(Status(), "OK");
  EXPECT_FALSE(program_.Exists("logs")) << "dump logs nothing";
}

TEST_F(ReadTest, ReadTakesUnreadMessagesOfEachMemoryInTurn) {
  Store("SM", 1, {"6591234567", kInternational, "new on the SIM"});
  Store("SM", 2, {"6591234567", kInternational, "old on the SIM"}, MessageStatus::kRead);
  Store("ME", 5, {"6591234568", kInternational, "new on the phone"});

  const RunResult r = Read("read", {"/readmem=sm,me"});

  EXPECT_EQ(r.out, Block("6591234567", "new on the SIM") + Block("6591234568", "new on the phone") + "\n" +
                       kCompleted + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=0", "AT+CMGD=1", "AT+CPMS=\"ME\"",
                                             "AT+CMGL=0", "AT+CMGD=5"));
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre(2)) << "a read message is not listed by read";
  EXPECT_THAT(Indexes(modem_, "ME"), ElementsAre());
}

TEST_F(ReadTest, EmptyAndFailingMemories) {
  struct Case {
    std::string memories;
    std::optional<Fault> listing;
    std::string out;
    int status;
    std::string in_status;
    const char* note;
  };
  const Case cases[] = {
      {"SM", {}, "\n" + kCompleted, 0, "OK", "an empty memory"},
      {"SM,XX", {}, "\n" + kError, 1, "TimeOut: Memory Failure", "the last memory cannot be selected"},
      {"XX,SM", {}, "\n" + kCompleted, 0, "OK", "only the last memory counts"},
      {"SM", Fault::CmsError(321), "\n" + kError, 1, "Buffer: ",
       "the listing is refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    FakeModem modem;
    Program program;
    if (c.listing) modem.AddFault("AT+CMGL", *c.listing);
    const RunResult r =
        program.Run({"/action=read", modem.PortOption(), "/readmem=" + c.memories, "/newsms=file"});
    EXPECT_EQ(r.out, c.out + kQuit);
    EXPECT_EQ(r.exit_code, c.status) << r;
    EXPECT_FALSE(program.Exists("logs")) << "nothing was read, so nothing is appended";
    const std::string status = InStatus(program, modem);
    if (c.in_status == "Buffer: ") {
      EXPECT_THAT(status, StartsWith("Buffer: "));
      EXPECT_THAT(status, HasSubstr("+CMS ERROR: 321")) << "the whole reply is kept";
    } else {
      EXPECT_EQ(status, c.in_status);
    }
  }
}

TEST_F(ReadTest, FileLogsEachMemoryAsOneBlockOfRecordsWithEmptyLines) {
  Store("SM", 1, {"6591234567", kInternational, "first"});
  Store("SM", 2, {"6591234568", kInternational, "He said \"hi\", then left"});
  Store("SM", 4, {"98765432", kNational, "Привет", true});
  Store("ME", 9, {"6591234569", kInternational, "from the phone"});

  const RunResult r = Read("readall", {"/readmem=SM,ME", "/newsms=File"});

  EXPECT_EQ(r.out, Block("6591234567", "first") + Block("6591234568", "He said \"hi\", then left") +
                       Block("6598765432", "Привет") + Block("6591234569", "from the phone") + kCompleted +
                       kQuit);
  EXPECT_EQ(r.exit_code, 0) << r;
  // Each memory's records, each followed by an empty line, and the line end
  // that closes the memory's block; a quote inside a field is doubled.
  EXPECT_EQ(program_.ReadLog("InSMS_"),
            Record("6591234567", "first", Device()) +
                Record("6591234568", "He said \"\"hi\"\", then left", Device()) +
                Record("6598765432", "Привет", Device()) + "\n" +
                Record("6591234569", "from the phone", Device()) + "\n");
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre());
  EXPECT_THAT(Indexes(modem_, "ME"), ElementsAre());
}

TEST_F(ReadTest, MessagesWhoseRecordCannotBeLoggedStayInTheMemory) {
  Store("SM", 1, {"6591234567", kInternational, "first"});
  Store("SM", 2, {"6591234568", kInternational, "second"});
  program_.WriteFile("logs", "a file where the log folder should be");

  const RunResult r = Read("readall", {"/newsms=file"});

  EXPECT_EQ(r.out, Block("6591234567", "first") +
                       "SMS 1 stays in the memory: its record could not be written to the log\n" +
                       Block("6591234568", "second") +
                       "SMS 2 stays in the memory: its record could not be written to the log\n" +
                       kCompleted + kQuit);
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4"));
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre(1, 2));
}

TEST_F(ReadTest, StoredSubmitIsNeitherReactedToNorDeletedAndAReportIsLogged) {
  Store("SM", 1, {"6591234567", kInternational, "before"});
  // What "sendlog" would have sent to 6591234567, kept as an unsent draft.
  modem_.AddMessage("SM", 2, MessageStatus::kUnsent, "0011000A9156193254760000FF0361F118");
  // A report on message 42 to 6591234567: received by the recipient.
  modem_.AddMessage("SM", 3, MessageStatus::kUnread,
                    "0691562143658706" "2A" "0A915619325476" "50604121436523" "50604121634123" "00");
  Store("SM", 4, {"6591234568", kInternational, "after"});

  const RunResult r = Read("readall", {"/newsms=file"});

  EXPECT_EQ(r.out, Block("6591234567", "before") +
                       "SMS 2 is a stored outgoing message and stays in the memory\n"
                       "Report => 6591234567 ref 42: Delivered (received by the recipient) @ 2005-Jun-14 12:36:14\n" +
                       Block("6591234568", "after") + kCompleted + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre(2));
  EXPECT_EQ(program_.ReadLog("InSMS_"),
            Record("6591234567", "before", Device()) + Record("6591234568", "after", Device()) + "\n");
}

TEST_F(ReadTest, UndecodablePduIsReportedAndKeptWhileTheReadGoesOn) {
  Store("SM", 1, {"6591234567", kInternational, "before"});
  modem_.AddMessage("SM", 2, MessageStatus::kUnread, "07911326040000F0040B9113");  // cut short
  modem_.AddMessage("SM", 3, MessageStatus::kUnread, "06915621436587040A91ZZ");  // not hex
  Store("SM", 4, {"6591234568", kInternational, "after"});

  const RunResult r = Read("readall", {"/newsms=file"});

  static const std::regex reason("(stays in the memory: )[^\r\n]+");
  EXPECT_EQ(std::regex_replace(r.out, reason, "$1<why>"),
            Block("6591234567", "before") + "SMS 2 does not decode and stays in the memory: <why>\n" +
                "SMS 3 does not decode and stays in the memory: <why>\n" + Block("6591234568", "after") +
                kCompleted + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre(2, 3));
  EXPECT_EQ(program_.ReadLog("InSMS_"),
            Record("6591234567", "before", Device()) + Record("6591234568", "after", Device()) + "\n")
      << "no record for what did not decode";
  EXPECT_EQ(Status(), "OK");
}

TEST_F(ReadTest, HeaderWithoutPduLineEndsTheReadingButKeepsTheLoggedRecords) {
  const std::string first = DeliverPdu({"6591234567", kInternational, "logged"});
  Store("SM", 1, {"6591234567", kInternational, "logged"});
  Store("SM", 2, {"6591234568", kInternational, "in hand"});
  Store("ME", 3, {"6591234569", kInternational, "never reached"});
  // The listing's last line is a header: its PDU line never came.
  modem_.AddFault("AT+CMGL", Fault::Raw("\r\n+CMGL: 1,0,,25\r\n" + first + "\r\n\r\nOK\r\n+CMGL: 2,0,,25"));

  const RunResult r = Read("read", {"/readmem=SM,ME", "/newsms=file"});

  EXPECT_EQ(r.out, Block("6591234567", "logged") + "\n" + kError + kQuit);
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=0", "AT+CMGD=1"));
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre(2));
  EXPECT_THAT(Indexes(modem_, "ME"), ElementsAre(3));
  EXPECT_EQ(program_.ReadLog("InSMS_"), Record("6591234567", "logged", Device()) + "\n");
  EXPECT_EQ(Status(), "") << "no InStatus for a memory whose walk broke off";
}

TEST_F(ReadTest, OtherReactionsPrintNothingButStillDelete) {
  Store("SM", 1, {"6591234567", kInternational, "one"});
  Store("SM", 2, {"6591234568", kInternational, "two"});

  const RunResult r = Read("read", {"/newsms=print"});

  EXPECT_EQ(r.out, "\n" + kCompleted + kQuit);
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre());
  EXPECT_FALSE(program_.Exists("logs"));
}

// The script that the run reaction starts: every argument on a line of its
// own, in a file named by the first one, written whole by a rename.
const char kRecorder[] =
    "#!/bin/sh\n"
    "out=\"$PWD/args-$1.txt\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\" && mv \"$out.part\" \"$out\"\n";

// Names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool WaitForFiles(const Program& program, const std::vector<std::string>& names) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    bool all = true;
    for (const std::string& name : names) all = all && program.Exists(name);
    if (all) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(ReadTest, RunStartsTheProgramWithTheFieldsAsWholeArgumentsAndNothingElse) {
  struct Message {
    std::string from;
    std::string text;
    bool ucs2;
    std::vector<std::string> args;  // after the number; time and centre follow
  };
  const std::vector<Message> messages = {
      {"6591110001", "; touch x", false, {"; touch x", "sql('; touch x')"}},
      {"6591110002", "$(touch y) && touch y2", false, {"$(touch y) && touch y2", "sql('$(touch y) && touch y2')"}},
      {"6591110003", "`touch z` | touch z2 > w", true, {"`touch z` | touch z2 > w", "sql('`touch z` | touch z2 > w')"}},
      {"6591110004", "it's \"quoted\" $time$ $smsc$", false,
       {"it''s \"quoted\" $time$ $smsc$", "sql('it''s \"quoted\" $time$ $smsc$')"}},
      {"6591110005", "Привет it's", true, {"$smstext$", "sql(N'Привет it''s')"}},
  };
  std::vector<std::string> files;
  for (size_t i = 0; i < messages.size(); ++i) {
    const Message& m = messages[i];
    Store("SM", static_cast<int>(i) + 1, {m.from, kInternational, m.text, m.ucs2});
    files.push_back("args-" + m.from + ".txt");
  }
  program_.WriteFile("bin/On-SMS", kRecorder);
  ASSERT_EQ(::chmod(program_.Path("bin/On-SMS").c_str(), 0755), 0);
  const std::vector<std::string> before = {"bin", "quorvex", "quorvex.ini"};

  const RunResult r =
      Read("read", {"/newsms=run On-SMS $msisdn$ \"$smstext$\" \"sql('$SMSTEXT$')\" '$Time$' $smsc$"},
           RunOptions().WithEnv("PATH=" + program_.Path("bin") + ":/usr/bin:/bin"));

  EXPECT_EQ(r.exit_code, 0) << r;
  std::string blocks;
  for (const Message& m : messages) blocks += Block(m.from, m.text);
  EXPECT_EQ(r.out, blocks + "\n" + kCompleted + kQuit);
  EXPECT_THAT(Indexes(modem_, "SM"), ElementsAre());
  ASSERT_TRUE(WaitForFiles(program_, files)) << "every message starts the program once";
  for (const Message& m : messages) {
    SCOPED_TRACE(m.text);
    std::string expected = m.from + "\n";
    for (const std::string& a : m.args) expected += a + "\n";
    expected += kTime + "\n" + kSmsc + "\n";
    EXPECT_EQ(program_.ReadFile("args-" + m.from + ".txt"), expected);
  }
  std::vector<std::string> expected_entries = before;
  expected_entries.insert(expected_entries.end(), files.begin(), files.end());
  std::sort(expected_entries.begin(), expected_entries.end());
  EXPECT_THAT(Entries(program_.folder()), ElementsAreArray(expected_entries))
      << "no text ran as a command: no x, y, z or w anywhere";
  EXPECT_THAT(Entries(program_.Path("bin")), ElementsAre("On-SMS"));
}

TEST_F(ReadTest, ProgramThatCannotBeStartedEndsTheReadingAndKeepsTheMessage) {
  struct Case {
    std::string reaction;
    std::string why;
  };
  const Case cases[] = {
      {"run no-such-program $msisdn$", "no-such-program: No such file or directory"},
      {"run bin/not-executable", "bin/not-executable: Permission denied"},
      {"run On-SMS \"$smstext$", "the program: a quote in the run template is not closed"},
      {"run", "run: No such file or directory"},  // no "run " to take out
  };
  program_.WriteFile("bin/not-executable", kRecorder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reaction);
    FakeModem modem;
    modem.AddMessage("SM", 1, MessageStatus::kUnread, DeliverPdu({"6591234567", kInternational, "one"}));
    modem.AddMessage("SM", 2, MessageStatus::kUnread, DeliverPdu({"6591234568", kInternational, "two"}));

    const RunResult r =
        program_.Run({"/action=readall", modem.PortOption(), "/ccode=65", "/newsms=" + c.reaction});

    EXPECT_EQ(r.out, Block("6591234567", "one") + "Cannot start " + c.why + "\n" + kError + kQuit);
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_THAT(modem.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4"));
    EXPECT_THAT(Indexes(modem, "SM"), ElementsAre(1, 2));
  }
}

}  // namespace
