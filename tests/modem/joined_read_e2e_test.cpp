// read and readall join the parts of long messages, run as a user runs them
// against the fake modem: what is printed, logged and deleted, what stays,
// and what the modem is asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/program.h"

namespace {

using test_pdu::Deliver;
using test_pdu::DeliverPdu;
using test_pdu::kInternational;
using test_pdu::Part;
using ::testing::ElementsAre;

// Runs read and readall against a fake modem holding multi-part SMS and checks the console blocks,
// the InSMS_ log, the delete commands and the indexes left behind. The fixture stores PDUs with a
// given status and memory, then runs the program with the pty port, country code 65 and file
// output. Helpers build the expected block, log record and waiting line. Parts join only with
// parts of the same sender, reference, reference width and total. A message still missing parts
// waits while its newest part is recent, and is emitted part by part once that part is old.
const std::string kQuit = "\nPress ENTER to quit\n";
const std::string kCompleted = "Read New SMS: Completed\n";
const std::string kSmsc = "6512345678";
const std::string kAnn = "6591234567";
const std::string kBob = "6591234568";

std::string Block(const std::string& from, const std::string& text, const std::string& time) {
  // Two spaces follow "Time:", and every block ends with the same kSmsc, since every stored PDU
  // carries it.
  return "NewSMS=> From: " + from + "\nMessage: " + text + "\nTime:  " + time + "\nSMSC: " + kSmsc + "\n";
}

std::string Record(const std::string& from, const std::string& text, const std::string& device,
                   const std::string& time) {
  // A record is five quoted fields (sender, time, text, SMSC, device) followed by a blank line;
  // the tests append one more newline for the end of the run's log.
  return "\"" + from + "\",\"" + time + "\",\"" + text + "\",\"" + kSmsc + "\",\"" + device + "\"\n\n";
}

// A stamp of a minute ago: its message is still waited for.
// The line that keeps an incomplete message waiting: the index of its first
// part listed, which part that is (k), and how many the message has (n).
std::string Waiting(int index, int k, int n) {
  // Waiting(4, 2, 3) gives "SMS 4 is part 2 of 3; waiting for the rest": index 4 is the first
  // listed index of the message even though it holds part 2.
  return "SMS " + std::to_string(index) + " is part " + std::to_string(k) + " of " + std::to_string(n) +
         "; waiting for the rest\n";
}

// Sixty seconds before the current time, computed at each call, so a part stamped with it is still
// waited for.
std::string Recent() { return test_pdu::StampOf(std::time(nullptr) - 60); }

// A stamp (yyMMddhhmmss) as the program shows it: 2026-Mar-14 09:15:30.
std::string Shown(const std::string& stamp) {
  // "260314091529" gives "20" + "26", month 3's abbreviation, and so "2026-Mar-14 09:15:29"; the
  // year is assumed to fall in 2000 to 2099.
  return "20" + stamp.substr(0, 2) + "-" +
         std::string(text::MonthAbbreviation(std::stoi(stamp.substr(2, 2)))) + "-" + stamp.substr(4, 2) +
         " " + stamp.substr(6, 2) + ":" + stamp.substr(8, 2) + ":" + stamp.substr(10, 2);
}

class JoinedReadTest : public ::testing::Test {
 protected:
  // Defaults to an unread message in SIM memory "SM"; the PDU comes from the tests' own encoder
  // for the Deliver description.
  void Store(int index, const Deliver& d, MessageStatus status = MessageStatus::kUnread,
             const std::string& memory = "SM") {
    modem_.AddMessage(memory, index, status, DeliverPdu(d));
  }

  RunResult Read(const std::string& action, std::vector<std::string> more = {}) {
    // Every run uses the fake modem's port, country code 65 and /newsms=file; options in more are
    // appended after these, so "/newsms=dump" follows "/newsms=file" on the command line.
    std::vector<std::string> args = {"/action=" + action, modem_.PortOption(), "/ccode=65", "/newsms=file"};
    args.insert(args.end(), more.begin(), more.end());
    return program_.Run(args);
  }

  std::vector<int> Indexes(const std::string& memory = "SM") const { return modem_.MessageIndexes(memory); }

  // The device field of each log record: "COM" followed by the pty path.
  std::string Device() const { return "COM" + modem_.SlavePath(); }

  FakeModem modem_;
  Program program_;
};

TEST_F(JoinedReadTest, ReadAllJoinsPartsStoredOutOfOrderIntoOneMessage) {
  // The earliest stamp is on the second part: its time is the message's.
  Store(1, {kAnn, kInternational, "in three parts.", false, "260314091540", Part{7, 3, 3}});
  // Index 1 holds part 3, index 2 part 1 and index 4 part 2, with Bob's single message at index 3
  // between them.
  Store(2, {kAnn, kInternational, "Hello, this is ", false, "260314091531", Part{7, 3, 1}});
  Store(3, {kBob, kInternational, "Between them", false, "260314091500"});
  Store(4, {kAnn, kInternational, "a long message ", false, "260314091529", Part{7, 3, 2}});

  const RunResult r = Read("readall");

  const std::string whole = "Hello, this is a long message in three parts.";
  // 09:15:29 is the stamp on index 4, the earliest of the three parts.
  const std::string time = "2026-Mar-14 09:15:29";
  EXPECT_EQ(r.out, Block(kAnn, whole, time) + Block(kBob, "Between them", "2026-Mar-14 09:15:00") +
                       kCompleted + kQuit)
      << "one block, in the place of its first part";
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(program_.ReadLog("InSMS_"), Record(kAnn, whole, Device(), time) +
                                            Record(kBob, "Between them", Device(), "2026-Mar-14 09:15:00") +
                                            "\n");
  // AT+CMGL=4 lists every message. Indexes 1, 2 and 4 are deleted together before Bob's 3, because
  // the joined block was printed first.
  EXPECT_THAT(modem_.Commands(),
              ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=1", "AT+CMGD=2", "AT+CMGD=4", "AT+CMGD=3"))
      << "every part deleted after the one record";
  EXPECT_THAT(Indexes(), ElementsAre());
}

TEST_F(JoinedReadTest, PartsJoinOnlyWithTheirOwnMessage) {
  Store(1, {kAnn, kInternational, "Ann ", false, "260314091530", Part{5, 2, 1}});
  Store(2, {kBob, kInternational, "Bob ", false, "260314091530", Part{5, 2, 1}});
  // The fourth field of Part marks a wide reference, so this message with reference 5 is separate
  // from index 1's narrow reference 5.
  Store(3, {kAnn, kInternational, "Привет, ", true, "260314091530", Part{5, 2, 1, true}});
  Store(4, {kAnn, kInternational, "мир", true, "260314091530", Part{5, 2, 2, true}});
  Store(5, {kBob, kInternational, "too", false, "260314091530", Part{5, 2, 2}});
  Store(6, {kAnn, kInternational, "eight", false, "260314091530", Part{5, 2, 2}});
  // The same reference with another total is another message, still coming.
  Store(7, {kAnn, kInternational, "other", false, Recent(), Part{5, 3, 1}});
  // A second first part with the same key does not replace the first.
  Store(8, {kBob, kInternational, "x", false, "260314091530", Part{9, 2, 1}});
  Store(9, {kBob, kInternational, "y", false, Recent(), Part{9, 2, 1}});
  Store(10, {kBob, kInternational, "z", false, "260314091530", Part{9, 2, 2}});

  const RunResult r = Read("readall", {"/newsms=dump"});

  const std::string time = "2026-Mar-14 09:15:30";
  // Joined blocks appear in the order of their first index (1, 2, 3, 8), followed by the waiting
  // lines by index. "Ann eight" pairs indexes 1 and 6, and "Bob too" pairs indexes 2 and 5.
  EXPECT_EQ(r.out, Block(kAnn, "Ann eight", time) + Block(kBob, "Bob too", time) +
                       Block(kAnn, "Привет, мир", time) + Block(kBob, "xz", time) +
                       Waiting(7, 1, 3) + Waiting(9, 1, 2) + kCompleted + kQuit);
  // Only the two parts still waiting remain; every joined part was deleted.
  EXPECT_THAT(Indexes(), ElementsAre(7, 9));
}

// Two parts of three, one stamped long ago, the newer one stamped `ago`
// seconds before now, with a message of its own between them.
TEST_F(JoinedReadTest, IncompleteMessageWaitsUntilItsNewestPartIsAnHourOld) {
  const std::string old = "2026-Mar-14 09:15:30";
  const std::string newer = test_pdu::StampOf(std::time(nullptr) - 3 * 3600);
  struct Case {
    std::string stamp;
    std::string out;  // between "alone" and the last line
    std::string log;  // after "alone"'s record and its memory's line end
    std::vector<std::string> deletes;
    std::vector<int> left;
    const char* note;
  };
  // With a recent newest part the message waits and none of it is deleted. When the newest part is
  // three hours old, each part is printed, logged and deleted on its own in list order (4, then
  // 6), each with its own stamp.
  const Case cases[] = {
      {Recent(),
       Waiting(4, 2, 3),
       "",
       {},
       {4, 6},
       "stamped a minute ago: untouched"},
      {newer,
       Block(kAnn, "second ", Shown(newer)) + Block(kAnn, "first ", old),
       Record(kAnn, "second ", Device(), Shown(newer)) + Record(kAnn, "first ", Device(), old) + "\n",
       {"AT+CMGD=4", "AT+CMGD=6"},
       {},
       "stamped three hours ago: part by part, after the rest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // Each case starts from an empty command record and no log folder, so its expectations cover
    // only its own run.
    modem_.ClearRecord();
    std::filesystem::remove_all(program_.Path("logs"));
    Store(4, {kAnn, kInternational, "second ", false, c.stamp, Part{200, 3, 2}});
    Store(5, {kBob, kInternational, "alone"});
    Store(6, {kAnn, kInternational, "first ", false, "260314091530", Part{200, 3, 1}});

    const RunResult r = Read("readall");

    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, Block(kBob, "alone", old) + c.out + kCompleted + kQuit);
    // "alone" at index 5 is printed, logged and deleted before anything of the split message.
    EXPECT_EQ(program_.ReadLog("InSMS_"), Record(kBob, "alone", Device(), old) + "\n" + c.log);
    std::vector<std::string> commands = {"AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=5"};
    commands.insert(commands.end(), c.deletes.begin(), c.deletes.end());
    EXPECT_EQ(modem_.Commands(), commands);
    EXPECT_EQ(Indexes(), c.left);
  }
}

TEST_F(JoinedReadTest, ReadJoinsANewLastPartWithTheEarlierPartsAlreadyRead) {
  Store(1, {kAnn, kInternational, "Seen ", false, Recent(), Part{3, 3, 1}}, MessageStatus::kRead);
  Store(2, {kBob, kInternational, "read before"}, MessageStatus::kRead);
  Store(3, {kAnn, kInternational, "and seen, ", false, Recent(), Part{3, 3, 2}}, MessageStatus::kRead);
  Store(5, {kAnn, kInternational, "then new", false, Recent(), Part{3, 3, 3}});

  const RunResult r = Read("read", {"/newsms=dump"});

  EXPECT_EQ(r.exit_code, 0) << r;
  // The Time line carries Recent stamps that change between runs, so only the sender and the
  // joined text are compared.
  const std::string block = "NewSMS=> From: " + kAnn + "\nMessage: Seen and seen, then new\n";
  EXPECT_EQ(r.out.substr(0, block.size()), block);
  // read lists unread messages (AT+CMGL=0) and then read ones (AT+CMGL=1), so the new last part
  // finds its earlier read parts. The new part at 5 is deleted first, then 1 and 3.
  EXPECT_THAT(modem_.Commands(),
              ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=0", "AT+CMGL=1", "AT+CMGD=5", "AT+CMGD=1", "AT+CMGD=3"));
  EXPECT_THAT(Indexes(), ElementsAre(2)) << "a read message that is no part stays for readall";
}

TEST_F(JoinedReadTest, PartsInTwoMemoriesAreJoinedAndDeletedInTheirOwn) {
  Store(1, {kAnn, kInternational, "on the SIM, ", false, "260314091530", Part{1, 2, 1}},
        MessageStatus::kUnread, "SM");
  Store(2, {kAnn, kInternational, "on the phone", false, "260314091530", Part{1, 2, 2}},
        MessageStatus::kUnread, "ME");

  const RunResult r = Read("readall", {"/readmem=SM,ME"});

  EXPECT_EQ(r.out, Block(kAnn, "on the SIM, on the phone", "2026-Mar-14 09:15:30") + kCompleted + kQuit);
  // Each memory is selected with AT+CPMS before it is listed, and again before each delete, so
  // index 1 is deleted in SM and index 2 in ME.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CPMS=\"ME\"", "AT+CMGL=4",
                                             "AT+CPMS=\"SM\"", "AT+CMGD=1", "AT+CPMS=\"ME\"", "AT+CMGD=2"));
  EXPECT_THAT(Indexes("SM"), ElementsAre());
  EXPECT_THAT(Indexes("ME"), ElementsAre());
}

TEST_F(JoinedReadTest, JoinedMessageWhoseRecordCannotBeWrittenStaysWhole) {
  Store(1, {kAnn, kInternational, "one ", false, "260314091530", Part{4, 2, 1}});
  Store(2, {kAnn, kInternational, "two", false, "260314091530", Part{4, 2, 2}});
  // A plain file named logs stands where the log folder goes, so the record cannot be written.
  program_.WriteFile("logs", "a file where the log folder should be");

  const RunResult r = Read("readall");

  EXPECT_EQ(r.out, Block(kAnn, "one two", "2026-Mar-14 09:15:30") +
                       "SMS 1 stays in the memory: its record could not be written to the log\n" +
                       kCompleted + kQuit);
  // Only the listing runs: no part is deleted when the record fails, and the message is named by
  // index 1, its first part.
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4"));
  EXPECT_THAT(Indexes(), ElementsAre(1, 2));
}

}  // namespace
