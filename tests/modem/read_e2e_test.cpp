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

#include "store/dates.h"
#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/profile_value.h"
#include "support/program.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using test_pdu::Deliver;
using test_pdu::DeliverPdu;
using test_pdu::kInternational;
using test_pdu::kNational;

// Every run's stdout ends with this prompt, and the tests compare stdout whole, so each expected
// output appends it last.
const std::string kQuit = "\nPress ENTER to quit\n";
// Closing line of a read whose memories were all walked; kError below closes one that broke off,
// and it comes with exit status 1.
const std::string kCompleted = "Read New SMS: Completed\n";
const std::string kError = "Read New SMS: Error\n";
// Printed time of every message stored without a time stamp of its own; a given stamp such as
// 251231235959 prints as 2025-Dec-31 23:59:59 instead.
const std::string kTime = "2026-Mar-14 09:15:30";
// Service-centre number that every expected block and record carries.
const std::string kSmsc = "6512345678";

// One console block of four lines, with two blanks after "Time:". Block("123456", "x") gives
// "NewSMS=> From: 123456\nMessage: x\nTime:  2026-Mar-14 09:15:30\nSMSC: 6512345678\n". The tests
// join blocks in the order the messages are handled.
std::string Block(const std::string& from, const std::string& text, const std::string& time = kTime) {
  return "NewSMS=> From: " + from + "\nMessage: " + text + "\nTime:  " + time + "\nSMSC: " + kSmsc +
         "\n";
}

// One log record: five quoted fields, comma-separated (number, time, text, centre, device), then a
// line end and an empty line. The caller passes text whose quotes are already doubled, as the "He
// said" record shows.
std::string Record(const std::string& from, const std::string& text, const std::string& device,
                   const std::string& time = kTime) {
  return "\"" + from + "\",\"" + time + "\",\"" + text + "\",\"" + kSmsc + "\",\"" + device + "\"\n\n";
}

// InStatus in the port's section of the profile; "" when absent.
std::string InStatus(const Program& program, const FakeModem& modem) {
  // The section name is "COM" followed by the pseudo-terminal's path, the same name Device() puts
  // into records.
  return ProfileValue(program.Path("quorvex.ini"), "COM" + modem.SlavePath(), "InStatus");
}

// Each test gets one fake modem and one program folder. Table tests that need a clean state for
// every case build their own instead.
class ReadTest : public ::testing::Test {
 protected:
  // Encodes the message with DeliverPdu and stores it unread by default, so both read and readall
  // list it.
  void Store(const std::string& memory, int index, const Deliver& d,
             MessageStatus status = MessageStatus::kUnread) {
    modem_.AddMessage(memory, index, status, DeliverPdu(d));
  }

  // Extra options go after the port and /ccode=65. The country code is why a national sender such
  // as 98765432 prints as 6598765432.
  RunResult Read(const std::string& action, std::vector<std::string> more = {},
                 const RunOptions& options = {}) {
    std::vector<std::string> args = {"/action=" + action, modem_.PortOption(), "/ccode=65"};
    args.insert(args.end(), more.begin(), more.end());
    return program_.Run(args, options);
  }

  // Device name that /newsms=file writes into the last field of each record.
  std::string Device() const { return "COM" + modem_.SlavePath(); }

  std::string Status() const { return InStatus(program_, modem_); }

  FakeModem modem_;
  Program program_;
};

// Pins the helper to one fixed PDU, so a change in the encoder shows up here rather than as
// failures spread over the read tests.
TEST(DeliverPduHelperTest, BuildsTheWorkedExample) {
  const std::string pdu = DeliverPdu({"6591234567", kInternational, "abc", false, "050614123456"});
  // The worked example, with the time-zone digits "00" instead of "23".
  EXPECT_EQ(pdu, "06915621436587040A915619325476000050604121436500" "0361F118");
}

// readall lists with AT+CMGL=4, which takes read messages too. The gap from 3 to 7 is harmless
// because each message is deleted by its own index. The short number 123456 is printed unchanged.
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
  // Order per memory: select, list, then one delete per handled message in index order.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=1", "AT+CMGD=2",
                                             "AT+CMGD=3", "AT+CMGD=7"));
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  EXPECT_EQ(Status(), "OK");
  // With no /newsms option nothing is logged, just as with dump.
  EXPECT_FALSE(program_.Exists("logs")) << "dump logs nothing";
}

// read lists with AT+CMGL=0, so only unread messages are listed. The memories are walked in
// /readmem order, and the lower-case names are accepted. Unlike readall, read prints an empty line
// before the closing line.
TEST_F(ReadTest, ReadTakesUnreadMessagesOfEachMemoryInTurn) {
  Store("SM", 1, {"6591234567", kInternational, "new on the SIM"});
  Store("SM", 2, {"6591234567", kInternational, "old on the SIM"}, MessageStatus::kRead);
  Store("ME", 5, {"6591234568", kInternational, "new on the phone"});

  const RunResult r = Read("read", {"/readmem=sm,me"});

  EXPECT_EQ(r.out, Block("6591234567", "new on the SIM") + Block("6591234568", "new on the phone") + "\n" +
                       kCompleted + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r;
  // Received holds the raw bytes, so this also pins the CR that ends each command.
  EXPECT_EQ(modem_.Received(),
            "AT+CPMS=\"SM\"\rAT+CMGL=0\rAT+CMGD=1\rAT+CPMS=\"ME\"\rAT+CMGL=0\rAT+CMGD=5\r")
      << "each command ended by CR alone";
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(2)) << "a read message is not listed by read";
  EXPECT_THAT(modem_.MessageIndexes("ME"), ElementsAre());
}

// Each case starts on a fresh modem and folder, so an earlier case's InStatus cannot leak into the
// next one.
TEST_F(ReadTest, EmptyAndFailingMemories) {
  struct Case {
    std::string memories;
    std::optional<Fault> listing;
    std::string out;
    int status;
    std::string in_status;
    const char* note;
  };
  // Only the outcome of the last memory in /readmem sets the exit status and InStatus. So "SM,XX"
  // fails on XX, while "XX,SM" ends OK although XX could not be selected.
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
    // "Buffer: " marks the case whose stored reply is not fixed in full. It is checked by prefix
    // and by the error it must contain.
    if (c.in_status == "Buffer: ") {
      EXPECT_THAT(status, StartsWith("Buffer: "));
      EXPECT_THAT(status, HasSubstr("+CMS ERROR: 321")) << "the whole reply is kept";
    } else {
      EXPECT_EQ(status, c.in_status);
    }
  }
}

// /newsms=File is matched whatever its case. Every memory's records are followed by one more line
// end, which closes that memory's block in the log.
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
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  EXPECT_THAT(modem_.MessageIndexes("ME"), ElementsAre());
}

// A plain file named logs stands where the folder belongs, so no record can be written. The
// messages are then neither deleted nor is the run stopped, and both blocks still print.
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
  // Only select and list: a message whose record failed gets no AT+CMGD.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4"));
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(1, 2));
}

// The status report prints one "Report =>" line and is deleted, but gets no record. The draft at
// index 2 is the only message left in the memory.
TEST_F(ReadTest, StoredSubmitIsNeitherReactedToNorDeletedAndAReportIsLogged) {
  Store("SM", 1, {"6591234567", kInternational, "before"});
  // What "sendlog" would have sent to 6591234567, kept as an unsent draft.
  modem_.AddMessage("SM", 2, MessageStatus::kUnsent, "0011000A9156193254760000FF0361F118");
  // A report on message 42 to 6591234567: received by the recipient.
  modem_.AddMessage("SM", 3, MessageStatus::kUnread,
                    "0691562143658706" "2A" "0A915619325476" "50604121436523" "50604121634123" "00");
  Store("SM", 4, {"6591234568", kInternational, "after"});

  const RunResult r = Read("readall", {"/newsms=file"});

  // The draft is listed with status 2 and passed over without a word.
  EXPECT_EQ(r.out, Block("6591234567", "before") +
                       "Report => 6591234567 ref 42: Delivered (received by the recipient) @ 2005-Jun-14 12:36:14\n" +
                       Block("6591234568", "after") + kCompleted + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(2));
  EXPECT_EQ(program_.ReadLog("InSMS_"),
            Record("6591234567", "before", Device()) + Record("6591234568", "after", Device()) + "\n");
}

// The disk fills up in the middle of a record: the append fails, the log is
// cut back to what it held, and the message stays. The next run's record
// then starts on a line of its own instead of fusing with half a record.
TEST_F(ReadTest, RecordThatDoesNotFitLeavesTheLogAsItWasAndTheMessageInTheMemory) {
  Store("SM", 1, {"6591234567", kInternational, "first"});
  // Same day-file name the program builds, so the earlier records land in the very file it appends
  // to.
  const std::string log = "logs/InSMS_" + FormatFileDate(std::time(nullptr)) + ".txt";
  std::string earlier;
  // Twenty earlier records give the log a known length to cut back to.
  for (int i = 0; i < 20; ++i) earlier += Record("65900001" + std::to_string(10 + i), "earlier", Device());
  program_.WriteFile(log, earlier);

  // The limit leaves room for 20 more bytes, and the new record is far longer than that. The
  // append therefore fails partway, and the program must undo what it had written.
  const RunResult full = Read("readall", {"/newsms=file"}, RunOptions().WithFileSizeLimit(earlier.size() + 20));

  EXPECT_EQ(full.out, Block("6591234567", "first") +
                          "SMS 1 stays in the memory: its record could not be written to the log\n" + kCompleted +
                          kQuit)
      << full;
  // The file must match the earlier content byte for byte; any leftover half record would show
  // here.
  EXPECT_EQ(program_.ReadFile(log), earlier) << "no half record is left behind";
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(1));

  // Without a limit the same message is logged this time. Its record follows the earlier ones at
  // once, because they end with an empty line.
  const RunResult next = Read("readall", {"/newsms=file"});
  EXPECT_EQ(next.exit_code, 0) << next;
  EXPECT_EQ(program_.ReadFile(log), earlier + Record("6591234567", "first", Device()) + "\n");
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
}

// With "dump" the console block is the only copy of a message: one that
// could not be written (stdout on a full disk) is not deleted, and the read
// fails.
TEST_F(ReadTest, DumpKeepsEveryMessageThatCouldNotBeShown) {
  Store("SM", 1, {"6591234567", kInternational, "one"});
  Store("SM", 2, {"6591234568", kInternational, "two"});

  // Every write to /dev/full fails, so no block reaches the console. With dump, that means neither
  // message may be deleted.
  const RunResult r = Read("readall", {"/newsms=dump"}, RunOptions().StdoutTo("/dev/full"));

  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.err,
            "quorvex: SMS 1 stays in the memory: it could not be written to the console\n"
            "quorvex: SMS 2 stays in the memory: it could not be written to the console\n");
  // No AT+CMGD: neither message was deleted.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4"));
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(1, 2));
}

// A message's text is shown on a terminal, not obeyed: its escape sequences
// (retitle the window, clear the screen, write the clipboard, an 8-bit CSI)
// come out as visible escapes. A pipe and the log get the text exactly.
TEST_F(ReadTest, ControlCharactersOfAMessageAreShownOnATerminalAndKeptExactlyElsewhere) {
  // The text holds title, clear-screen and clipboard escapes, an 8-bit CSI coded in UTF-8, and a
  // line break.
  const std::string hostile = "\x1b]0;owned\x07\x1b[2J\x1b]52;c;aGk=\x07\xc2\x9b" "31mline\nnext";
  const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J\\x1b]52;c;aGk=\\x07\\u009b31mline\\x0anext";  // CR LF arrives as one line break
  Store("SM", 1, {"6591234567", kInternational, hostile, true});
  // stdout is a terminal here, so the escaped form is expected.
  const RunResult tty = Read("read", {"/newsms=file"}, RunOptions().OnTerminal());
  EXPECT_THAT(tty.out, HasSubstr("\nMessage: " + shown + "\n")) << tty;
  // None of the raw sequences may reach the terminal, not even as part of a longer string.
  for (const char* raw : {"owned\x07", "\x1b[2J", "\x1b]52", "\xc2\x9b"}) EXPECT_THAT(tty.out, Not(HasSubstr(raw)));

  // Index 2, because the first run already deleted message 1. This run's stdout is a pipe, so the
  // text comes out untouched.
  Store("SM", 2, {"6591234567", kInternational, hostile, true});
  const RunResult piped = Read("read", {"/newsms=file"});
  EXPECT_EQ(piped.out, Block("6591234567", hostile) + "\n" + kCompleted + kQuit);
  // Both runs append to the same day file, so it holds two blocks.
  EXPECT_EQ(program_.ReadLog("InSMS_"), Record("6591234567", hostile, Device()) + "\n" +
                                            Record("6591234567", hostile, Device()) + "\n")
      << "both runs log the text exactly";
}

TEST_F(ReadTest, UndecodablePduIsReportedAndKeptWhileTheReadGoesOn) {
  Store("SM", 1, {"6591234567", kInternational, "before"});
  modem_.AddMessage("SM", 2, MessageStatus::kUnread, "07911326040000F0040B9113");  // cut short
  modem_.AddMessage("SM", 3, MessageStatus::kUnread, "06915621436587040A91ZZ");  // not hex
  Store("SM", 4, {"6591234568", kInternational, "after"});

  const RunResult r = Read("readall", {"/newsms=file"});

  // The decoder's wording is not pinned: everything after "stays in the memory: " is replaced, and
  // only the shape of the notice is checked.
  static const std::regex reason("(stays in the memory: )[^\r\n]+");
  EXPECT_EQ(std::regex_replace(r.out, reason, "$1<why>"),
            Block("6591234567", "before") + "SMS 2 does not decode and stays in the memory: <why>\n" +
                "SMS 3 does not decode and stays in the memory: <why>\n" + Block("6591234568", "after") +
                kCompleted + kQuit);
  // Undecodable messages do not fail the read. The exit status stays 0 and InStatus stays OK.
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(2, 3));
  EXPECT_EQ(program_.ReadLog("InSMS_"),
            Record("6591234567", "before", Device()) + Record("6591234568", "after", Device()) + "\n")
      << "no record for what did not decode";
  EXPECT_EQ(Status(), "OK");
}

TEST_F(ReadTest, HeaderWithoutPduLineEndsTheReadingButKeepsTheLoggedRecords) {
  // The raw listing needs this message's PDU, and TpduLength of it for the header's length field.
  const std::string first = DeliverPdu({"6591234567", kInternational, "logged"});
  Store("SM", 1, {"6591234567", kInternational, "logged"});
  Store("SM", 2, {"6591234568", kInternational, "in hand"});
  Store("ME", 3, {"6591234569", kInternational, "never reached"});
  // The listing's last line is a header: its PDU line never came.
  modem_.AddFault("AT+CMGL", Fault::Raw("\r\n+CMGL: 1,0,," + std::to_string(TpduLength(first)) + "\r\n" + first +
                                         "\r\n\r\nOK\r\n+CMGL: 2,0,,25"));

  const RunResult r = Read("read", {"/readmem=SM,ME", "/newsms=file"});

  // The first message is printed, logged and deleted. The dangling header ends the walk, so ME is
  // never selected.
  EXPECT_EQ(r.out, Block("6591234567", "logged") + "\n" + kError + kQuit);
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=0", "AT+CMGD=1"));
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(2));
  EXPECT_THAT(modem_.MessageIndexes("ME"), ElementsAre(3));
  EXPECT_EQ(program_.ReadLog("InSMS_"), Record("6591234567", "logged", Device()) + "\n");
  // InStatus is left empty rather than set to OK or to an error.
  EXPECT_EQ(Status(), "") << "no InStatus for a memory whose walk broke off";
}

// A typo in the reaction would read and delete every message unseen: it is
// refused before the port is even opened.
TEST_F(ReadTest, ReactionThatIsNoneOfTheKnownOnesIsRefusedAndNothingIsRead) {
  // Both messages stay because no reaction ever runs.
  Store("SM", 1, {"6591234567", kInternational, "one"});
  Store("SM", 2, {"6591234568", kInternational, "two"});
  // "run" with no program after it names nothing to start.
  for (const std::string reaction : {"print", "Dumpx", "", "run", "run   "}) {
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE("/newsms=" + reaction + (quiet ? " /quiet" : ""));
      std::vector<std::string> more = {"/newsms=" + reaction};
      if (quiet) more.push_back("/quiet");
      const RunResult r = Read("readall", more);
      EXPECT_EQ(r.exit_code, 2) << r;
      // Under /quiet a refused reaction prints nothing at all, not even the quit prompt.
      EXPECT_EQ(r.out, quiet ? "" : "Invalid reaction (dump, file, run <program>)\n" + kQuit);
      // Nothing reached the modem, so no message can have been read or deleted.
      EXPECT_EQ(modem_.Received(), "") << "the port was never opened";
    }
  }
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(1, 2));
  EXPECT_FALSE(program_.Exists("logs"));
}

TEST_F(ReadTest, ConsoleReactionPrintsLikeDumpEvenUnderQuiet) {
  Store("SM", 1, {"6591234567", kInternational, "one"});
  Store("SM", 2, {"6591234568", kInternational, "two"});

  // "Console" is matched whatever its case. Unlike a refused reaction, it still prints the blocks
  // and the quit prompt under /quiet.
  const RunResult r = Read("readall", {"/newsms=Console", "/quiet"});

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, Block("6591234567", "one") + Block("6591234568", "two") + kCompleted + kQuit);
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  EXPECT_FALSE(program_.Exists("logs")) << "console logs nothing";
}

// Outgoing messages kept in the memory (a draft not yet sent, a copy of one
// sent: SMS-SUBMIT, status 2 and 3) are listed by readall, but they are not
// received messages: they are neither reacted to nor deleted.
TEST_F(ReadTest, StoredOutgoingMessagesAreNeitherReactedToNorDeleted) {
  Store("SM", 1, {"6591234567", kInternational, "incoming"});
  // SubmitPdu builds an outgoing message, which readall lists but skips.
  modem_.AddMessage("SM", 2, MessageStatus::kUnsent, test_pdu::SubmitPdu("6599887766", "a draft"));
  modem_.AddMessage("SM", 3, MessageStatus::kSent, test_pdu::SubmitPdu("6599887766", "a copy of one sent"));
  Store("SM", 4, {"6591234568", kInternational, "incoming too"});

  const RunResult r = Read("readall", {"/newsms=file"});

  EXPECT_EQ(r.out, Block("6591234567", "incoming") + Block("6591234568", "incoming too") + kCompleted + kQuit);
  EXPECT_EQ(r.exit_code, 0) << r;
  // Deletes go only to the two received messages, 1 and 4; the draft and the sent copy keep their
  // places.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=1", "AT+CMGD=4"));
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(2, 3));
  EXPECT_EQ(program_.ReadLog("InSMS_"), Record("6591234567", "incoming", Device()) +
                                            Record("6591234568", "incoming too", Device()) + "\n");
}

// A PDU line damaged on its way (an unsolicited result that broke into it,
// two octets lost) no longer holds the length its header gives: it is not
// decoded into a cut text, logged and deleted, but stays with one line.
TEST_F(ReadTest, DamagedPduLinesOfAListingStayInTheMemory) {
  // The long text makes a PDU line long enough to damage without cutting into the header.
  const std::string long_text = "The quick brown fox jumps over the lazy dog, then runs far away into the woods";
  Store("SM", 1, {"6591234567", kInternational, "before"});
  Store("SM", 2, {"6591234568", kInternational, long_text});
  Store("SM", 3, {"6591234569", kInternational, long_text});
  Store("SM", 4, {"6591234560", kInternational, "after"});
  // The damage touches only what the listing reports; the stored messages stay intact, so indexes
  // 2 and 3 are still there to keep.
  modem_.DamageInListing("SM", 2, ListingDamage::kUnsolicitedInside);
  modem_.DamageInListing("SM", 3, ListingDamage::kTwoOctetsLost);

  const RunResult r = Read("readall", {"/newsms=file"});

  static const std::regex reason("(stays in the memory: )[^\n]+");
  EXPECT_EQ(std::regex_replace(r.out, reason, "$1<why>"),
            Block("6591234567", "before") + "SMS 2 does not decode and stays in the memory: <why>\n" +
                "SMS 3 does not decode and stays in the memory: <why>\n" + Block("6591234560", "after") +
                kCompleted + kQuit);
  // Two lost octets leave 85 of the 87 octets that the header announces; the length check names
  // both numbers.
  EXPECT_THAT(r.out, HasSubstr("SMS 3 does not decode and stays in the memory: the listing gives 87 octets, "
                               "its PDU line holds 85\n"));
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(2, 3));
  EXPECT_EQ(program_.ReadLog("InSMS_"),
            Record("6591234567", "before", Device()) + Record("6591234560", "after", Device()) + "\n");
}

// Over the infrared link a listing longer than the 50,000-character reply
// buffer is taken whole: every message is logged with its whole text.
TEST_F(ReadTest, InfraredListingLongerThanTheReplyBufferIsTakenWhole) {
  // The profile maps the port name IR to the pseudo-terminal, so /port=IR reaches this modem and
  // each record's device field reads "IR".
  program_.WriteFile("quorvex.ini", "[Ports]\r\nIR=" + modem_.SlavePath() + "\r\n");
  modem_.SetEcho(false);  // as after init
  std::string text;
  // A 150-character text makes each PDU line some 300 hex characters. With its header, 170
  // messages come to more than the 50,000-character buffer.
  for (int i = 0; i < 15; ++i) text += "0123456789";
  constexpr int kMessages = 170;
  std::string expected;
  for (int i = 1; i <= kMessages; ++i) {
    const std::string from = "659100" + std::to_string(1000 + i);
    Store("SM", i, {from, kInternational, text});
    expected += Record(from, text, "IR");
  }

  // The 60 s limit covers the whole run of 170 messages.
  const RunResult r = program_.Run({"/action=readall", "/port=IR", "/ccode=65", "/newsms=file", "/quiet"},
                                   RunOptions().WithTimeout(std::chrono::seconds(60)));

  EXPECT_EQ(r.exit_code, 0) << r;
  // Bytes arrived over the IR mapping, so the port name was resolved to this modem.
  EXPECT_GT(modem_.Received().size(), 0u);
  EXPECT_EQ(program_.ReadLog("InSMS_"), expected + "\n");
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
}

// A modem that goes away in the middle of a read ends the read at once: each
// remaining command fails without waiting out its time, and nothing is
// deleted that was not handled.
TEST_F(ReadTest, ModemThatVanishesEndsTheReadAtOnce) {
  Store("SM", 1, {"6591234567", kInternational, "one"});
  Store("ME", 2, {"6591234568", kInternational, "two"});
  // The modem disappears on the listing of SM, so SM's message is never handled and ME's select
  // must fail at once.
  modem_.AddFault("AT+CMGL", Fault::Vanish());

  const RunResult r =
      Read("readall", {"/readmem=SM,ME", "/newsms=file"}, RunOptions().WithTimeout(std::chrono::seconds(30)));

  EXPECT_EQ(r.out, kError + kQuit) << r;
  EXPECT_EQ(r.exit_code, 1);
  // Passing under 5 s shows that no command waited out its time after the hang-up.
  EXPECT_LT(r.elapsed, std::chrono::seconds(5)) << "neither the 60 s of the listing nor the 5 s of the next memory";
  EXPECT_EQ(r.err, "quorvex: " + Device() + ": the device hung up; its exchanges end at once\n"
                   "quorvex: cannot list the messages in SM: AT+CMGL=4: the device hung up\n"
                   "quorvex: cannot select the message memory ME: AT+CPMS=\"ME\": the device hung up\n");
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(1));
  EXPECT_THAT(modem_.MessageIndexes("ME"), ElementsAre(2));
  // Wording differs from the "Memory Failure" of a memory that the modem rejects.
  EXPECT_EQ(Status(), "TimeOut: Memory Location") << "the last memory could not be selected";
}

TEST_F(ReadTest, OtherReactionsPrintNothingButStillDelete) {
  Store("SM", 1, {"6591234567", kInternational, "one"});
  Store("SM", 2, {"6591234568", kInternational, "two"});

  // Same run as the Console test above, with the same expectations.
  const RunResult r = Read("readall", {"/newsms=Console", "/quiet"});

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, Block("6591234567", "one") + Block("6591234568", "two") + kCompleted + kQuit);
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  EXPECT_FALSE(program_.Exists("logs")) << "console logs nothing";
}

// A modem that was never initialised echoes the command, and this one ends
// its lines with LF alone: the echoed "AT+CMGL=4" is no header, and the
// real first header is not skipped.
TEST_F(ReadTest, ReadAllFindsTheHeadersBehindTheEchoOfAModemWithLfLineEnds) {
  Store("SM", 1, {"6591234567", kInternational, "first"});
  Store("SM", 2, {"6591234568", kInternational, "second"});
  // Echo on and LF-only line ends together: the echoed "AT+CMGL=4" line must not be taken as a
  // header.
  modem_.SetEcho(true);
  modem_.SetLfOnly(true);

  const RunResult r = Read("readall", {"/newsms=file"});

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, Block("6591234567", "first") + Block("6591234568", "second") + kCompleted + kQuit);
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=1", "AT+CMGD=2"));
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  EXPECT_EQ(program_.ReadLog("InSMS_"),
            Record("6591234567", "first", Device()) + Record("6591234568", "second", Device()) + "\n");
}

// Headers come in lower case, with no blank after the colon, with a blank before the comma, or
// behind blanks or a tab.
TEST_F(ReadTest, HeadersAreFoundWhateverTheirCaseAndLeadingBlanks) {
  const std::string one = DeliverPdu({"6591234567", kInternational, "one"});
  const std::string two = DeliverPdu({"6591234568", kInternational, "two"});
  Store("SM", 3, {"6591234567", kInternational, "one"});
  Store("SM", 4, {"6591234568", kInternational, "two"});
  // The indexes 3 and 4 in these headers are what the deletes below must use.
  modem_.AddFault("AT+CMGL", Fault::Raw("\r\n  +cmgl:3,0,,21\r\n" + one + "\r\n\t+CMGL: 4 ,0,,21\r\n" + two +
                                        "\r\n\r\nOK\r\n"));

  const RunResult r = Read("readall");

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, Block("6591234567", "one") + Block("6591234568", "two") + kCompleted + kQuit);
  // The deletes use the listed indexes, so both headers were parsed despite their odd form.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=3", "AT+CMGD=4"));
}

// The script that the run reaction starts: every argument on a line of its
// own, in a file named by the first one, written whole by a rename.
const char kRecorder[] =
    "#!/bin/sh\n"
    "out=\"$PWD/args-$1.txt\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\" && mv \"$out.part\" \"$out\"\n";

// Names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  // Sorted, so that the comparison with ElementsAreArray does not depend on directory order.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Started programs run on after the read has returned, so the test polls every 10 ms. It gives up
// after 10 s and returns false, which fails the test instead of hanging it.
bool WaitForFiles(const Program& program, const std::vector<std::string>& names) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    bool all = true;
    // Once one file is missing, && skips the Exists calls for the rest.
    for (const std::string& name : names) all = all && program.Exists(name);
    if (all) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Each field reaches the program as one whole argument, however many blanks or shell signs it
// holds.
TEST_F(ReadTest, RunStartsTheProgramWithTheFieldsAsWholeArgumentsAndNothingElse) {
  struct Message {
    std::string from;
    std::string text;
    bool ucs2;
    std::vector<std::string> args;  // after the number; time and centre follow
  };
  // In both text forms a single quote is doubled, as "it's" becomes "it''s". Only the texts with
  // letters outside ASCII get N before the quote in the sql form; the ASCII text stored as UCS2
  // does not. Placeholders inside a message text stay literal.
  const std::vector<Message> messages = {
      {"6591110001", "; touch x", false, {"; touch x", "sql('; touch x')"}},
      {"6591110002", "$(touch y) && touch y2", false, {"$(touch y) && touch y2", "sql('$(touch y) && touch y2')"}},
      {"6591110003", "`touch z` | touch z2 > w", true, {"`touch z` | touch z2 > w", "sql('`touch z` | touch z2 > w')"}},
      {"6591110004", "it's \"quoted\" $time$ $smsc$", false,
       {"it''s \"quoted\" $time$ $smsc$", "sql('it''s \"quoted\" $time$ $smsc$')"}},
      {"6591110005", "Привет it's", true, {"Привет it''s", "sql(N'Привет it''s')"}},
      {"6591110006", "日本語 ok", true, {"日本語 ok", "sql(N'日本語 ok')"}},
  };
  std::vector<std::string> files;
  for (size_t i = 0; i < messages.size(); ++i) {
    const Message& m = messages[i];
    Store("SM", static_cast<int>(i) + 1, {m.from, kInternational, m.text, m.ucs2});
    files.push_back("args-" + m.from + ".txt");
  }
  program_.WriteFile("bin/On-SMS", kRecorder);
  ASSERT_EQ(::chmod(program_.Path("bin/On-SMS").c_str(), 0755), 0);
  // The folder's expected entries before the run: the bin folder, the program, its profile and the
  // profile's lock.
  const std::vector<std::string> before = {"bin", "quorvex", "quorvex.ini", "quorvex.ini.lock"};

  // $SMSTEXT$ and $Time$ show that placeholders match whatever their case. PATH is set so that
  // On-SMS is found in bin.
  const RunResult r =
      Read("read", {"/newsms=run On-SMS $msisdn$ \"$smstext$\" \"sql('$SMSTEXT$')\" '$Time$' $smsc$"},
           RunOptions().WithEnv("PATH=" + program_.Path("bin") + ":/usr/bin:/bin"));

  EXPECT_EQ(r.exit_code, 0) << r;
  std::string blocks;
  for (const Message& m : messages) blocks += Block(m.from, m.text);
  EXPECT_EQ(r.out, blocks + "\n" + kCompleted + kQuit);
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  // The recorder moves each file into place whole, so a file that exists already holds all its
  // lines.
  ASSERT_TRUE(WaitForFiles(program_, files)) << "every message starts the program once";
  for (const Message& m : messages) {
    SCOPED_TRACE(m.text);
    // Expected lines: the number, the two text arguments, then the time and the centre.
    std::string expected = m.from + "\n";
    for (const std::string& a : m.args) expected += a + "\n";
    expected += kTime + "\n" + kSmsc + "\n";
    EXPECT_EQ(program_.ReadFile("args-" + m.from + ".txt"), expected);
  }
  std::vector<std::string> expected_entries = before;
  expected_entries.insert(expected_entries.end(), files.begin(), files.end());
  std::sort(expected_entries.begin(), expected_entries.end());
  // Any file named x, y, z, w or the like would mean a text had run as a command.
  EXPECT_THAT(Entries(program_.folder()), ElementsAreArray(expected_entries))
      << "no text ran as a command: no x, y, z or w anywhere";
  EXPECT_THAT(Entries(program_.Path("bin")), ElementsAre("On-SMS"));
}

TEST_F(ReadTest, ProgramThatCannotBeStartedEndsTheReadingAndKeepsTheMessage) {
  struct Case {
    std::string reaction;
    std::string why;
  };
  // "runaway" lacks "run " followed by a program, so the whole word is taken as the program to
  // start.
  const Case cases[] = {
      {"run no-such-program $msisdn$", "no-such-program: No such file or directory"},
      {"run bin/not-executable", "bin/not-executable: Permission denied"},
      {"run On-SMS \"$smstext$", "the program: a quote in the run template is not closed"},
      {"runaway", "runaway: No such file or directory"},  // no "run " to take out
  };
  // Written without the chmod used above; the case expects starting it to fail with "Permission
  // denied".
  program_.WriteFile("bin/not-executable", kRecorder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reaction);
    // A fresh modem per case gives every case both messages; the folder and its bin are shared.
    FakeModem modem;
    modem.AddMessage("SM", 1, MessageStatus::kUnread, DeliverPdu({"6591234567", kInternational, "one"}));
    modem.AddMessage("SM", 2, MessageStatus::kUnread, DeliverPdu({"6591234568", kInternational, "two"}));

    const RunResult r =
        program_.Run({"/action=readall", modem.PortOption(), "/ccode=65", "/newsms=" + c.reaction});

    // The first block is printed before the start fails. The read then stops, so the second
    // message is never shown.
    EXPECT_EQ(r.out, Block("6591234567", "one") + "Cannot start " + c.why + "\n" + kError + kQuit);
    EXPECT_EQ(r.exit_code, 1) << r;
    // No AT+CMGD, not even for the message already printed: nothing is deleted once a start fails.
    EXPECT_THAT(modem.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4"));
    EXPECT_THAT(modem.MessageIndexes("SM"), ElementsAre(1, 2));
  }
}

}  // namespace
