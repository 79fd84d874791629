// listen runs as a service runs it, against the fake modem on a
// pseudo-terminal behind a stable link: messages stored before it started,
// messages that arrive while it listens, sends that other quorvex commands
// hand over through its socket, the modem going away and coming back, and
// its end on SIGTERM.
#include <ctime>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <thread>

#include "platform/serial_device.h"
#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using test_pdu::DeliverPdu;
using test_pdu::kInternational;
using Clock = std::chrono::steady_clock;

// The line that ends a send run's console output, as the expected outputs below show.
const std::string kQuit = "\nPress ENTER to quit\n";
// The commands the listener sends first on each open, checked at the start and again after the
// modem returns.
const std::string kStart[] = {"AT", "ATE0", "AT+CMGF=0", "AT+CNMI=2,1,0,2,0"};
// 91234567 with country code 65, text "abc", 7-bit.
const std::string kAbcPdu = "0011000A9156193254760000FF0361F118";

// A received message from sender in international form, built by the test PDU helper.
std::string Pdu(const std::string& text, const std::string& sender = "6591234567") {
  return DeliverPdu({sender, kInternational, text});
}

// One part of a concatenated SMS-DELIVER in UCS2: user-data header with
// the 8-bit reference, the count of parts and this part's number.
std::string PartPdu(const std::string& text, int reference, int total, int number) {
  using test_pdu::HexOctet;
  // ucs2 is hex text, so half its size is its count of octets.
  std::string ucs2 = test_pdu::Ucs2UserData(text).substr(2);  // without its length octet
  // Twelve hex digits, so six octets; the length octet below adds these six to the text's octets,
  // e.g. 14 text octets give 20.
  const std::string header = "050003" + HexOctet(static_cast<unsigned>(reference)) +
                             HexOctet(static_cast<unsigned>(total)) + HexOctet(static_cast<unsigned>(number));
  return std::string(test_pdu::kCentre) + "44" + "0A91" + test_pdu::Swapped("6591234567") + "0008" +
         // Stamped now: parts over an hour old are handled one by one.
         test_pdu::Swapped(test_pdu::StampOf(std::time(nullptr)) + "00") +
         HexOctet(static_cast<unsigned>(6 + ucs2.size() / 2)) + header + ucs2;
}

// An SMS-STATUS-REPORT: the message with reference `reference` to
// `recipient` was delivered.
std::string StatusReportPdu(int reference, const std::string& recipient) {
  using test_pdu::HexOctet;
  // The recipient's digit count goes in as its length, e.g. 10 for 6591234567; the two fixed
  // stamps make the report the same on every run.
  return std::string(test_pdu::kCentre) + "06" + HexOctet(static_cast<unsigned>(reference)) +
         HexOctet(static_cast<unsigned>(recipient.size())) + "91" + test_pdu::Swapped(recipient) +
         test_pdu::Swapped("26031409153000") + test_pdu::Swapped("26031409153500") + "00";
}

// The console text with every date and time after "Begins at: " and " @ "
// replaced by <time>.
std::string Masked(const std::string& out) {
  // Everything from the marker to the line end is replaced, e.g. "OK => 91234567 @ " followed by a
  // clock reading becomes "OK => 91234567 @ <time>"; $1 keeps the marker itself.
  static const std::regex time_text("(Begins at: | @ )[^\n]+\n");
  return std::regex_replace(out, time_text, "$1<time>\n");
}

// The commands after the first `skip`.
std::vector<std::string> CommandsAfter(const FakeModem& modem, size_t skip) {
  const std::vector<std::string> all = modem.Commands();
  // std::min makes a skip past the end give an empty list rather than an iterator beyond end.
  return {all.begin() + static_cast<long>(std::min(skip, all.size())), all.end()};
}

// A record of the received-message log, for a message of Pdu().
std::string Record(const std::string& text, const std::string& device) {
  // The sender, stamp and last number are fixed, so this matches only messages made by Pdu() with
  // its default sender.
  return "\"6591234567\",\"2026-Mar-14 09:15:30\",\"" + text + "\",\"6512345678\",\"" + device + "\"\n\n";
}

// Counts '\n' characters; the OutSMS_ checks below expect one per record.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // Keeps only the permission and special bits; a path that cannot be stat-ed gives 0, which
  // matches none of the expected modes.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A socket file that nobody listens on: what a listener that was killed
// leaves behind.
void LeaveStaleSocket(const std::string& path) {
  // bind creates the socket file; closing without listen or unlink leaves a file whose connects
  // are refused.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // At most sun_path's size minus one bytes are copied, and the zeroed address supplies the
  // terminating null.
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

class ListenTest : public ::testing::Test {
 protected:
  // links_ is declared before modem_, so it already exists when modem_ takes a path inside it; the
  // members must keep this order.
  ListenTest() : modem_(links_.Path("modem")) {}

  // Starts a listener and waits for its first line.
  std::unique_ptr<RunningProgram> Listen(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"/action=listen", modem_.PortOption(), "/ccode=65"};
    args.insert(args.end(), more.begin(), more.end());
    std::unique_ptr<RunningProgram> listener = program_.Start(args);
    // EXPECT rather than ASSERT, because gtest's ASSERT only works in functions returning void; a
    // listener that never printed still comes back and fails later checks.
    EXPECT_TRUE(listener->WaitForOutput("Listening on " + modem_.DeviceName(), 5s)) << listener->Errors();
    return listener;
  }

  // The start sequence and the first listing are done.
  void WaitForTheStart() {
    // Six commands: the four of kStart, the memory selection and the listing, as the start test's
    // command list shows.
    ASSERT_TRUE(modem_.WaitForCommands(6, 5s));
    std::this_thread::sleep_for(50ms);  // the listing's reply is read
  }

  RunResult Stop(RunningProgram& listener) {
    // SIGTERM is the clean stop the tests check for: exit code 0 and a removed socket.
    listener.Signal(SIGTERM);
    return listener.Wait(10s);
  }

  RunResult Send(const std::string& action, const std::string& mobile, const std::string& text = "abc") const {
    // Runs a separate command to completion; 90 s leaves room for a send that waits on a listener
    // whose modem is away.
    return program_.Run({"/action=" + action, modem_.PortOption(), "/ccode=65", "/mobile=" + mobile, "/msg=" + text},
                        RunOptions().WithTimeout(90s));
  }

  std::string SocketPath() const {
    // Slashes in the device name become underscores, so a name like a/b gives run/a_b.sock.
    return program_.Path("run/" + text::ReplaceAll(modem_.DeviceName(), "/", "_") + ".sock");
  }

  ScopedTempDir links_{"quorvex-link"};
  FakeModem modem_;
  Program program_;
};

// The listener reads listings as read does: a stored draft is passed over
// and a damaged PDU line stays; only the message between them goes.
TEST_F(ListenTest, DraftsAndDamagedLinesStayInTheMemory) {
  // Index 1 is a draft and index 3 is cut in the listing; only index 2 should be handled and
  // deleted.
  modem_.AddMessage("SM", 1, MessageStatus::kUnsent, test_pdu::SubmitPdu("6599887766", "a draft"));
  modem_.AddMessage("SM", 2, MessageStatus::kUnread, Pdu("fine"));
  modem_.AddMessage("SM", 3, MessageStatus::kUnread, Pdu("cut short"));
  modem_.DamageInListing("SM", 3, ListingDamage::kTwoOctetsLost);

  auto listener = Listen({"/newsms=file"});
  ASSERT_TRUE(listener->WaitForOutput("SMS from", 5s)) << listener->Output();
  // The damaged line is reported on the error stream with its index.
  ASSERT_TRUE(listener->WaitForError("SMS 3 ", 5s)) << listener->Errors();
  const RunResult r = Stop(*listener);

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre(1, 3));
  EXPECT_THAT(r.out, HasSubstr("(SM 2): fine\n"));
  EXPECT_THAT(r.err, HasSubstr("SMS 3 does not decode and stays in the memory: the listing gives "));
}

TEST_F(ListenTest, StoredMessagesAreHandledAtStartAndSigtermEndsItCleanly) {
  modem_.AddMessage("SM", 1, MessageStatus::kUnread, Pdu("first"));
  modem_.AddMessage("SM", 4, MessageStatus::kRead, Pdu("He said \"hi\"\nthen left"));

  auto listener = Listen({"/newsms=file"});
  ASSERT_TRUE(listener->WaitForOutput("SMS from", 5s, 2)) << listener->Output();
  // Checked while listening, since the socket is removed on stop.
  EXPECT_EQ(ModeOf(SocketPath()), 0600u);
  EXPECT_EQ(ModeOf(program_.Path("run")), 0700u);
  const RunResult r = Stop(*listener);

  EXPECT_EQ(r.exit_code, 0) << r;
  // Each message is deleted right after it is handled, in index order.
  EXPECT_THAT(modem_.Commands(), ElementsAre(kStart[0], kStart[1], kStart[2], kStart[3], "AT+CPMS=\"SM\"",
                                             "AT+CMGL=4", "AT+CMGD=1", "AT+CMGD=4"));
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  const std::string device = modem_.DeviceName();
  // Quotes in the text are doubled and its newline is kept inside the quoted field.
  EXPECT_EQ(program_.ReadLog("InSMS_"),
            Record("first", device) + Record("He said \"\"hi\"\"\nthen left", device) + "\n")
      << "records as read writes them, the memory's block closed by a line end";

  // One line per event, each starting with the local time; the text of a
  // message stays on its line.
  static const std::regex event("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)");
  std::vector<std::string> events;
  for (const std::string& line : text::Split(r.out, "\n")) {
    if (line.empty()) continue;
    std::smatch m;
    // Every non-empty line must start with a date and time; the rest goes into events.
    ASSERT_TRUE(std::regex_match(line, m, event)) << line;
    events.push_back(m[1]);
  }
  // The poll interval shows as 60 s when no /poll option is given.
  EXPECT_THAT(events, ElementsAre("Listening on " + modem_.DeviceName() + " (poll every 60 s)",
                                  "SMS from 6591234567 (SM 1): first",
                                  "SMS from 6591234567 (SM 4): He said \"hi\"\\x0athen left", "Stopped by SIGTERM"));
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, Not(HasSubstr("Press ENTER")));
  // substr strips the folder and its slash, since Exists is given a path under the program folder.
  EXPECT_FALSE(program_.Exists(SocketPath().substr(program_.folder().size() + 1))) << "the socket is removed";
  // The device can be opened again, so the listener has let it go.
  EXPECT_TRUE(OpenTtyDevice(modem_.DevicePath()) != nullptr) << "the port is free again";
}

TEST_F(ListenTest, MessageThatArrivesIsHandledWithinASecondAndDeleted) {
  auto listener = Listen();
  WaitForTheStart();
  // Commands are counted from here so the checks see only what the new messages cause.
  const size_t before = modem_.Commands().size();
  modem_.Send("\r\nRING\r\n\r\n+CREG: 1\r\n\r\n^RSSI:12\r\n");  // not ours: ignored

  const auto sent = Clock::now();
  // ReceiveMessage gives the index the message was stored at, here the first in an empty SM.
  EXPECT_EQ(modem_.ReceiveMessage("SM", Pdu("right now")), 1);
  ASSERT_TRUE(listener->WaitForOutput("SMS from 6591234567 (SM 1): right now", 1s)) << listener->Output();
  EXPECT_LT(Clock::now() - sent, 1s);
  // Waits for the read and the delete.
  ASSERT_TRUE(modem_.WaitForCommands(before + 2, 1s));
  EXPECT_THAT(CommandsAfter(modem_, before), ElementsAre("AT+CMGR=1", "AT+CMGD=1"))
      << "the memory read last needs no selection";

  // Another memory is selected first.
  EXPECT_EQ(modem_.ReceiveMessage("ME", Pdu("on the phone")), 1);
  ASSERT_TRUE(listener->WaitForOutput("(ME 1): on the phone", 2s)) << listener->Output();
  ASSERT_TRUE(modem_.WaitForCommands(before + 5, 1s));
  // A message in ME needs the selection first, then the read and the delete at index 1 of that
  // memory.
  EXPECT_THAT(CommandsAfter(modem_, before + 2), ElementsAre("AT+CPMS=\"ME\"", "AT+CMGR=1", "AT+CMGD=1"));
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  EXPECT_THAT(modem_.MessageIndexes("ME"), ElementsAre());

  const RunResult r = Stop(*listener);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.err, "");
}

TEST_F(ListenTest, NotificationInTheMiddleOfAListingBreaksNeither) {
  modem_.AddMessage("SM", 1, MessageStatus::kUnread, Pdu("listed"));
  modem_.AddMessage("SM", 2, MessageStatus::kUnread, Pdu("named"));
  // The listing at the start, with the notice of message 2 between the
  // header of message 1 and its PDU.
  const std::string pdu = Pdu("listed");
  // Only the first AT+CMGL gets this reply; the notice of message 2 sits between message 1's
  // header line, whose length is TpduLength(pdu), and its PDU.
  modem_.AddFault("AT+CMGL", Fault::Raw("\r\n+CMGL: 1,0,," + std::to_string(TpduLength(pdu)) +
                                        "\r\n\r\n+CMTI: \"SM\",2\r\n" + pdu + "\r\n\r\nOK\r\n")
                                 .Nth(1));

  auto listener = Listen();
  ASSERT_TRUE(listener->WaitForOutput("SMS from", 5s, 2)) << listener->Output() << listener->Errors();
  const RunResult r = Stop(*listener);

  EXPECT_THAT(r.out, HasSubstr("(SM 1): listed\n"));
  EXPECT_THAT(r.out, HasSubstr("(SM 2): named\n"));
  // After the four start commands: message 1 is deleted from the listing, then message 2 is read
  // and deleted because of the notice.
  EXPECT_THAT(CommandsAfter(modem_, 4), ElementsAre("AT+CPMS=\"SM\"", "AT+CMGL=4", "AT+CMGD=1", "AT+CMGR=2", "AT+CMGD=2"));
  EXPECT_EQ(r.err, "");
}

TEST_F(ListenTest, ThreePartMessageArrivingPartByPartIsJoined) {
  auto listener = Listen();
  WaitForTheStart();
  const std::vector<std::string> parts = {"Three parts, ", "one message, ", "joined."};
  for (size_t i = 0; i < parts.size(); ++i) {
    // Reference 42 ties the parts together; the total is 3 and the part number runs 1 to 3 with
    // the loop.
    modem_.ReceiveMessage("SM", PartPdu(parts[i], 42, 3, static_cast<int>(i + 1)));
    // A pause after each part lets the listener deal with it before the next arrives.
    std::this_thread::sleep_for(200ms);
    if (i + 1 < parts.size()) {
      // Until the third part arrives, no message may have been printed.
      EXPECT_THAT(listener->Output(), Not(HasSubstr("SMS from"))) << "part " << i + 1 << " waits for the others";
    }
  }
  EXPECT_TRUE(listener->WaitForOutput(": Three parts, one message, joined.\n", 2s)) << listener->Output();
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre()) << "every part deleted once the whole is handled";
  EXPECT_EQ(Stop(*listener).exit_code, 0);
}

TEST_F(ListenTest, StatusReportIsLoggedAndDeleted) {
  auto listener = Listen();
  WaitForTheStart();
  modem_.ReceiveReport("SM", StatusReportPdu(7, "6591234567"));
  // Two commands beyond those seen so far, counted when the call is made.
  ASSERT_TRUE(modem_.WaitForCommands(modem_.Commands().size() + 2, 2s));
  // Gives the log write time to finish after the modem's last command.
  std::this_thread::sleep_for(100ms);
  EXPECT_THAT(modem_.MessageIndexes("SM"), ElementsAre());
  EXPECT_THAT(program_.ReadLog("Reports_"), HasSubstr("6591234567"));
  const RunResult r = Stop(*listener);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.err, "");
}

TEST_F(ListenTest, SendOfAnotherCommandGoesThroughTheListener) {
  auto listener = Listen();

  // sendlog from another process while the listener holds the port, so it has to go through the
  // socket.
  const RunResult r = Send("sendlog", "91234567");

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(Masked(r.out), "Begins at: <time>\nOK => 91234567 @ <time>\n" + kQuit) << "as if it had sent itself";
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(modem_.SentPdus(), ElementsAre(kAbcPdu));
  EXPECT_EQ(Lines(program_.ReadLog("OutSMS_")), 1u) << "one record, by the listener";
  EXPECT_TRUE(listener->WaitForOutput("Send to 91234567: OK", 1s)) << listener->Output();

  // A refusal is the sender's failure, in the sender's words.
  modem_.AddFault("AT+CMGS", Fault::CmsError(500).AfterPdu());
  const RunResult failed = Send("send", "99876543");
  // Exit code 1 and "Fail" in the sender's own output.
  EXPECT_EQ(failed.exit_code, 1) << failed;
  EXPECT_EQ(Masked(failed.out), "Begins at: <time>\nFail => 99876543 @ <time>\n" + kQuit);
  // Still one record: the failed run was a send, which writes none.
  EXPECT_EQ(Lines(program_.ReadLog("OutSMS_")), 1u) << "send keeps no log";

  EXPECT_EQ(Stop(*listener).exit_code, 0);
}

TEST_F(ListenTest, TwoSendsAtOnceAreTakenOneAfterTheOther) {
  auto listener = Listen();
  WaitForTheStart();
  const size_t before = modem_.Commands().size();
  RunResult first, second;
  // Two processes send at once from two threads; the listener must take them one by one.
  std::thread a([&] { first = Send("sendlog", "91234567"); });
  std::thread b([&] { second = Send("sendlog", "99876543"); });
  a.join();
  b.join();

  EXPECT_EQ(first.exit_code, 0) << first;
  EXPECT_EQ(second.exit_code, 0) << second;
  EXPECT_THAT(Masked(first.out), HasSubstr("OK => 91234567 @ <time>\n"));
  EXPECT_THAT(Masked(second.out), HasSubstr("OK => 99876543 @ <time>\n"));
  EXPECT_EQ(modem_.SentPdus().size(), 2u);
  const std::vector<std::string> commands = CommandsAfter(modem_, before);
  // Four commands: each send's AT+CMGS and its PDU.
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_THAT(commands[0], ::testing::StartsWith("AT+CMGS="));
  EXPECT_THAT(commands[2], ::testing::StartsWith("AT+CMGS=")) << "each PDU right after its own AT+CMGS";
  EXPECT_EQ(Lines(program_.ReadLog("OutSMS_")), 2u);
  EXPECT_EQ(Stop(*listener).exit_code, 0);
}

TEST_F(ListenTest, ModemThatVanishesIsReopenedAndWhatWaitedIsDone) {
  auto listener = Listen();
  WaitForTheStart();  // a modem that goes in the middle of an exchange is noticed when it times out
  // Vanish makes the device hang up; the listener reports the lost link and starts trying to
  // reopen it.
  modem_.Vanish();
  ASSERT_TRUE(listener->WaitForOutput("Link lost: the device hung up\n", 3s)) << listener->Output();
  ASSERT_TRUE(listener->WaitForError("try 1 to reopen " + modem_.DeviceName() + " failed", 3s))
      << listener->Errors();

  // A send made while the modem is away waits for it.
  RunResult sent;
  // The send starts while the modem is away and has to wait until the listener has it back.
  std::thread sender([&] { sent = Send("sendlog", "91234567"); });
  const size_t before = modem_.Commands().size();
  modem_.Return();
  ASSERT_TRUE(listener->WaitForOutput("Link back on " + modem_.DeviceName(), 5s)) << listener->Errors();
  sender.join();
  EXPECT_EQ(sent.exit_code, 0) << sent;
  EXPECT_THAT(Masked(sent.out), HasSubstr("OK => 91234567 @ <time>\n"));

  const std::vector<std::string> again = CommandsAfter(modem_, before);
  ASSERT_GE(again.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(again.begin(), again.begin() + 4),
              ElementsAre(kStart[0], kStart[1], kStart[2], kStart[3]))
      << "the start sequence again: the modem came back with echo on and no notices";

  // After the return the start sequence has turned notices back on, so a new message is handled
  // within a second.
  EXPECT_EQ(modem_.ReceiveMessage("SM", Pdu("after the return")), 1);
  EXPECT_TRUE(listener->WaitForOutput("(SM 1): after the return", 1s)) << listener->Output();
  const RunResult r = Stop(*listener);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(r.err, Not(HasSubstr("try 3"))) << "the second try, 2 s later, found it";
}

TEST_F(ListenTest, SigtermBetweenRunReactionsFinishesTheMessageInHandAndLosesNone) {
  // Six unread messages, each to be handled by running record.sh with its text.
  for (int i = 1; i <= 6; ++i) modem_.AddMessage("SM", i, MessageStatus::kUnread, Pdu("m" + std::to_string(i)));
  // The script appends its first argument, the message text, to recorded.txt in the program
  // folder.
  program_.WriteFile("record.sh", "#!/bin/sh\necho \"$1\" >> recorded.txt\n");
  ASSERT_EQ(::chmod(program_.Path("record.sh").c_str(), 0755), 0);
  // Each delete is slowed by 300 ms so SIGTERM arrives while messages remain.
  modem_.AddFault("AT+CMGD", Fault::Delay(300ms));

  auto listener = program_.Start({"/action=listen", modem_.PortOption(), "/newsms=run ./record.sh $smstext$", "/quiet"});
  // Seven commands: the four of kStart, the selection, the listing and the first AT+CMGD.
  ASSERT_TRUE(modem_.WaitForCommands(7, 5s));  // the first AT+CMGD: its program has started
  listener->Signal(SIGTERM);
  const RunResult r = listener->Wait(10s);

  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, "") << "/quiet";
  std::set<std::string> deleted;
  const std::vector<int> left = modem_.MessageIndexes("SM");
  const std::set<int> stored(left.begin(), left.end());
  // A message gone from the memory counts as deleted; its text must have reached record.sh.
  for (int i = 1; i <= 6; ++i)
    if (!stored.count(i)) deleted.insert("m" + std::to_string(i));
  EXPECT_FALSE(deleted.empty());
  EXPECT_FALSE(stored.empty()) << "it stopped before the end of the memory";
  // The started programs run on their own: give them a moment to write.
  std::set<std::string> recorded;
  // Polls up to 100 times at 20 ms, 2 s in all, until as many texts are recorded as were deleted.
  for (int wait = 0; wait < 100 && recorded.size() < deleted.size(); ++wait) {
    std::this_thread::sleep_for(20ms);
    const std::vector<std::string> lines = text::Split(program_.ReadFile("recorded.txt"), "\n");
    recorded = std::set<std::string>(lines.begin(), lines.end());
    // Drops the empty string left by the final line end.
    recorded.erase("");
  }
  for (const std::string& text : deleted) EXPECT_TRUE(recorded.count(text)) << text << " was deleted unhandled";
  EXPECT_FALSE(program_.Exists(SocketPath().substr(program_.folder().size() + 1)));
}

TEST_F(ListenTest, StaleSocketIsReplacedAndOneListenerServesADevice) {
  // The run folder is made with the mode the listener gives it, and the stale socket file is put
  // in it.
  ASSERT_EQ(::mkdir(program_.Path("run").c_str(), 0700), 0);
  LeaveStaleSocket(SocketPath());

  auto listener = Listen();
  // A second listener on the same device must refuse at once.
  const RunResult second = program_.Run({"/action=listen", modem_.PortOption()}, RunOptions().WithTimeout(10s));
  EXPECT_EQ(second.exit_code, 1) << second;
  EXPECT_THAT(second.err, HasSubstr("another listener serves " + modem_.DeviceName()));
  // The first listener answers on the socket it replaced.
  EXPECT_EQ(Send("send", "91234567").exit_code, 0) << "the first one still takes sends";
  EXPECT_EQ(Stop(*listener).exit_code, 0);
}

TEST_F(ListenTest, SendWhoseListenerCannotBeReachedFailsAsAPortInUse) {
  // The baseline: a send with the port held and no socket file at all; the BusyPort is released
  // when the lambda returns.
  const RunResult alone = [&] {
    BusyPort busy(modem_.DevicePath());
    return Send("send", "91234567");
  }();
  ASSERT_EQ(::mkdir(program_.Path("run").c_str(), 0700), 0);
  // Now a socket file exists but nobody listens, and the port is held again.
  LeaveStaleSocket(SocketPath());
  BusyPort busy(modem_.DevicePath());

  const RunResult r = Send("send", "91234567");

  EXPECT_EQ(r.exit_code, 1) << r;
  // A socket that cannot be reached must look exactly like a busy port: same code, output and
  // errors.
  EXPECT_EQ(r.exit_code, alone.exit_code);
  EXPECT_EQ(r.out, alone.out);
  EXPECT_EQ(r.err, alone.err);
}

TEST(ListenOptionsTest, PollAndPortAreCheckedBeforeAnythingOpens) {
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  // The poll interval must be a plain number from 10 to 3600.
  const std::string kBadPoll = "Invalid poll (10-3600)\n";
  const Case cases[] = {
      {{"/poll=9"}, kBadPoll},
      {{"/poll=3601"}, kBadPoll},
      {{"/poll=1m"}, kBadPoll},
      {{"/poll="}, kBadPoll},
      {{"/poll=10", "/port=IR"}, "Invalid port for listen (a serial device)\n"},
  };
  Program program;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    // A device that does not exist: option errors must be reported before any open.
    std::vector<std::string> args = {"/action=listen", "/port=/nonexistent/tty"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = program.Run(args, RunOptions().WithTimeout(10s));
    // Exit code 2 for a bad option, with its message on standard output.
    EXPECT_EQ(r.exit_code, 2) << r;
    EXPECT_EQ(r.out, c.out) << "and no wait for ENTER";
  }
  // 3600 is the top of the range and accepted, so this run gets as far as opening and fails there
  // with code 1.
  const RunResult missing = program.Run({"/action=listen", "/port=/nonexistent/tty", "/poll=3600"});
  EXPECT_EQ(missing.exit_code, 1) << missing;
  EXPECT_THAT(missing.err, HasSubstr("cannot listen on COM/nonexistent/tty: cannot open /nonexistent/tty"));
}

}  // namespace
