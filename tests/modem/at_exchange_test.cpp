// The AT exchange of the real driver against the fake modem on a pty, with
// the event loop set up as the command runner sets it up.
#include <chrono>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "modem/at.h"
#include "platform/event_loop.h"
#include "platform/program_folder.h"
#include "platform/serial_device.h"
#include "serial/comm_port.h"
#include "serial/port_timers.h"
#include "serial/receive_buffer.h"
#include "console/console.h"
#include "support/fake_modem.h"
#include "support/scoped_console.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Clock = std::chrono::steady_clock;

// The program's timers and receive event around one modem object.
class ExchangeTest : public ::testing::Test {
 protected:
  ExchangeTest() = default;
  // RxBuffer is global and outlives the fixture; it is cleared here so that one test's reply is
  // not left for the next test to see.
  ~ExchangeTest() override {
    RxBuffer.clear();
  }

  // A modem object on a fake modem's port, opened.
  std::unique_ptr<clsAT> OpenSerial(const FakeModem& modem) {
    auto at = std::make_unique<clsAT>(loop_);
    at->SetDeviceName("COM" + modem.SlavePath());
    EXPECT_TRUE(at->OpenComm());
    return at;
  }

  // The values the tests expect are 0 when the awaited text arrives, -1 for an error result, and
  // -2 when the time limit passes or there is no link.
  int16_t Exchange(clsAT& at, const std::string& command, const std::string& wait_for = "OK") {
    at.SetAT(command);
    at.SetWaitFor(wait_for);
    return at.SendATCommand();
  }

  std::string Ini() const { return dir_.ReadFile("quorvex.ini"); }

  // Members are built in the order they are declared: the folder points at the temporary
  // directory, and the loop is built after the clock and waiter it takes; the timers come after
  // the loop.
  ScopedTempDir dir_;
  ScopedProgramFolder folder_{dir_.path()};
  ScopedConsole console_;
  SteadyClock clock_;
  PollWaiter waiter_;
  EventLoop loop_{clock_, waiter_};
  PortTimers timers_{loop_};
  FakeModem modem_;
};

struct ExchangeCase {
  const char* name;
  std::function<void(FakeModem&)> setup;
  std::string command;
  std::string wait_for;
  int16_t result;
  std::string received;  // RxBuffer when the exchange returns
};

// A phonebook line that holds "BOOK" and "ERROR" comes first, the final OK
// 300 ms later: only the line of its own ends the wait.
const std::string kEntries = "\r\n+CPBR: 1,\"5551234\",129,\"BOOK\"\r\n";
// The second entry's name is ERROR, so only a result line that stands alone, and not a line that
// merely contains the word, may end the wait.
const std::string kRest = "+CPBR: 2,\"5559\",129,\"ERROR\"\r\n\r\nOK\r\n";

TEST_F(ExchangeTest, ResultLinesEndTheWaitWhateverTheLineEndsAndPieces) {
  const ExchangeCase cases[] = {
      {"OK, echoed", [](FakeModem&) {}, "AT", "OK", 0, "AT\r\n\r\nOK\r\n"},
      {"OK, echo off", [](FakeModem& m) { m.SetEcho(false); }, "AT", "OK", 0, "\r\nOK\r\n"},
      {"+CME ERROR", [](FakeModem& m) { m.SetEcho(false); }, "AT+CPBS=\"XX\"", "OK", -1,
       "\r\n+CME ERROR: 3\r\n"},
      {"ERROR line", [](FakeModem& m) { m.SetEcho(false); m.AddFault("AT+CSQ", Fault::Error()); },
       "AT+CSQ", "OK", -1, "\r\nERROR\r\n"},
      {"+CMS ERROR", [](FakeModem& m) { m.SetEcho(false); m.AddFault("AT+CMGD", Fault::CmsError(321)); },
       "AT+CMGD=1", "OK", -1, "\r\n+CMS ERROR: 321\r\n"},
      {"LF-only modem", [](FakeModem& m) { m.SetEcho(false); m.SetLfOnly(true); }, "AT", "OK", 0,
       "\r\nOK\r\n"},
      {"one byte a read, CR and LF apart",
       [](FakeModem& m) { m.SetEcho(false); m.AddFault("AT", Fault::Split(6, 20ms)); }, "AT", "OK", 0,
       "\r\nOK\r\n"},
      {"OK and ERROR inside longer lines",
       [](FakeModem& m) {
         m.SetEcho(false);
         // Two pieces 300 ms apart, so the wait has to last past a first piece that holds the BOOK
         // line.
         m.AddFault("AT+CPBR", Fault::Raw(kEntries + kRest).SplitInto(2, 300ms));
       },
       "AT+CPBR=1,2", "OK", 0, kEntries + kRest},
      {"prompt where it stands", [](FakeModem& m) { m.SetEcho(false); }, "AT+CMGS=20", ">", 0, "\r\n> "},
      {"+CMGS: where it stands",
       [](FakeModem& m) { m.SetEcho(false); m.AddFault("AT+CMGS", Fault::Raw("\r\n+CMGS: 7\r\n")); },
       "AT+CMGS=20", "+CMGS:", 0, "\r\n+CMGS: 7\r\n"},
      {"ERROR then OK in one read: the first final result decides",
       [](FakeModem& m) { m.AddFault("AT", Fault::Raw("\r\nERROR\r\n\r\nOK\r\n")); }, "AT", "OK", -1,
       "AT\r\n\r\nERROR\r\n\r\nOK\r\n"},
  };
  // With kEntries at 33 bytes and kRest at 35, the first piece here is 69/2 = 34 bytes: the whole
  // first entry plus one byte, well before the final 6-byte OK line.
  const size_t first_piece = (kEntries.size() + kRest.size() + 1) / 2;
  ASSERT_TRUE(first_piece >= kEntries.size() && first_piece < kEntries.size() + kRest.size() - 6)
      << "the split falls between the first entry and the final OK";
  for (const ExchangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeModem modem;
    c.setup(modem);
    auto at = OpenSerial(modem);
    EXPECT_EQ(Exchange(*at, c.command, c.wait_for), c.result);
    // RxBuffer holds what was received for this exchange by the time it returns.
    EXPECT_EQ(RxBuffer, c.received);
  }
}

TEST_F(ExchangeTest, SilenceEndsWithinTheTimeLimit) {
  modem_.AddFault("AT+CSQ", Fault::Silence());
  auto at = OpenSerial(modem_);
  // The limit is in seconds; this exchange gets no answer, so it ends between 1 and 3 seconds.
  at->SetTimeLimit(2);
  const auto start = Clock::now();
  EXPECT_EQ(Exchange(*at, "AT+CSQ"), -2);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 1000ms);
  EXPECT_LT(waited, 3000ms);

  at->SetTimeLimit(0);  // exactly one pass, once the modem is back
  EXPECT_EQ(Exchange(*at, "AT+CSQ"), -2);
  EXPECT_EQ(modem_.Commands(), (std::vector<std::string>{"AT+CSQ", "AT", "AT+CSQ"}))
      << "after a time-out the modem is brought back before the next command";
  EXPECT_EQ(modem_.Received().substr(0, 10), "AT+CSQ\r\x1b" "AT") << "ESC ends a PDU it may wait for";
  // A time-out writes nothing to the error console.
  EXPECT_EQ(console_.TakeErrors(), "");
}

TEST_F(ExchangeTest, OldTextNeitherSatisfiesNorFailsTheNextWait) {
  modem_.AddFault("AT+CSQ", Fault::Silence());
  auto at = OpenSerial(modem_);
  at->SetTimeLimit(1);
  // Stale text is dropped both with no delay and with a delay of 1 before the command.
  for (const int16_t delay : {0, 1}) {
    SCOPED_TRACE(delay);
    at->SetDelay(delay);
    // The OK and the ERROR arrive before the command is sent; the wait below makes sure they are
    // sitting in the port unread.
    modem_.Send("\r\nOK\r\nERROR\r\n");
    ASSERT_TRUE(CommPort);
    ASSERT_TRUE(waiter_.Wait(CommPort->ReadyHandle(), 2000)) << "waiting in the port, not yet read";
    // -2: neither the old OK nor the old ERROR counts for this exchange, and AT+CSQ itself gets no
    // reply.
    EXPECT_EQ(Exchange(*at, "AT+CSQ"), -2);
    EXPECT_EQ(RxBuffer, "AT+CSQ\r\n") << "only the echo of the new command";
  }
}

TEST_F(ExchangeTest, NoticesAreTakenOutOfRepliesAndKeptFromBetweenThem) {
  modem_.SetEcho(false);
  auto at = OpenSerial(modem_);
  // In the middle of the reply, over three reads.
  modem_.AddFault("AT+CSQ", Fault::Raw("\r\n+CSQ: 21,99\r\n\r\n+CMTI: \"SM\",1\r\n\r\nOK\r\n").SplitInto(3, 20ms));
  EXPECT_EQ(Exchange(*at, "AT+CSQ"), 0);
  EXPECT_EQ(RxBuffer, "\r\n+CSQ: 21,99\r\n\r\nOK\r\n");

  // Between two exchanges: kept, where old text is dropped.
  modem_.Send("\r\n+CMTI: \"ME\",2\r\n");
  ASSERT_TRUE(waiter_.Wait(CommPort->ReadyHandle(), 2000));
  EXPECT_EQ(Exchange(*at, "AT"), 0);
  EXPECT_EQ(RxBuffer, "\r\nOK\r\n");
  // Notices come back in the order they arrived, and taking them empties the queue.
  EXPECT_EQ(at->TakeUnsolicited(), (std::deque<std::string>{"+CMTI: \"SM\",1", "+CMTI: \"ME\",2"}));
  EXPECT_TRUE(at->TakeUnsolicited().empty());
}

TEST_F(ExchangeTest, ExchangesWithoutAByteInARowAreCounted) {
  modem_.SetEcho(false);
  modem_.AddFault("AT+CSQ", Fault::Silence());
  auto at = OpenSerial(modem_);
  at->SetTimeLimit(0);
  for (int silent = 1; silent <= 2; ++silent) {
    EXPECT_EQ(Exchange(*at, "AT+CSQ"), -2);
    // SilentInARow counts consecutive exchanges with no byte received, while TimeOuts keeps the
    // total.
    EXPECT_EQ(at->SilentInARow(), silent);
  }
  EXPECT_EQ(at->TimeOuts(), 2u);
  at->SetTimeLimit(2);
  EXPECT_EQ(Exchange(*at, "AT"), 0);
  EXPECT_EQ(at->SilentInARow(), 0) << "an answer ends the run";

  CommPort.reset();  // the link was lost: a serial device never falls to the infrared link
  EXPECT_EQ(Exchange(*at, "AT"), -2);
  // Without a port the exchange fails at once and nothing is received.
  EXPECT_EQ(RxBuffer, "");
}

// InitPhone opens the port itself, without OpenComm, using the speed and stop bits set here.
TEST_F(ExchangeTest, InitPhoneSendsItsThreeCommandsOnTheConfiguredPort) {
  clsAT at(loop_);
  at.SetDeviceName("COM" + modem_.SlavePath());
  at.SetBaud(19200);
  at.SetStopBits("2");
  EXPECT_TRUE(at.InitPhone());
  EXPECT_EQ(modem_.Commands(), (std::vector<std::string>{"ATZ", "ATE0", "AT+CMGF=0"}));
  EXPECT_THAT(Ini(), HasSubstr("[COM" + modem_.SlavePath() + "]"));
  EXPECT_THAT(Ini(), HasSubstr("Initialisation=OK"));

  ASSERT_TRUE(CommPort);
  ASSERT_TRUE(CommPort->GetCommState());
  // The speed and stop bits are read back from the port to check that the configured settings were
  // applied.
  EXPECT_EQ(CommPort->DCB.BaudRate(), 19200);
  EXPECT_EQ(CommPort->DCB.StopBits(), 2);
}

TEST_F(ExchangeTest, InitPhoneRecordsFailure) {
  struct Case {
    const char* name;
    int32_t baud;
    const char* fault_on;
    std::vector<std::string> commands;
  };
  // A failed ATE0 stops the sequence before AT+CMGF=0 is sent; a speed of 12345 fails before any
  // command is sent.
  const Case cases[] = {
      {"ERROR to ATE0", 9600, "ATE0", {"ATZ", "ATE0"}},
      {"a speed the record refuses", 12345, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // modem_ is shared by both cases, so its faults and its record of commands are cleared first.
    modem_.ClearFaults();
    modem_.ClearRecord();
    if (c.fault_on) modem_.AddFault(c.fault_on, Fault::Error());
    clsAT at(loop_);
    at.SetDeviceName("COM" + modem_.SlavePath());
    at.SetBaud(c.baud);
    EXPECT_FALSE(at.InitPhone());
    EXPECT_EQ(modem_.Commands(), c.commands);
    EXPECT_THAT(Ini(), HasSubstr("Initialisation=Fail"));
  }
}

class InfraredTest : public ExchangeTest {
 protected:
  // The profile names the fake modem's device as the infrared link.
  InfraredTest() { dir_.WriteFile("quorvex.ini", "[Ports]\r\nIR=" + modem_.SlavePath() + "\r\n"); }

  std::unique_ptr<clsAT> OpenInfrared() {
    auto at = std::make_unique<clsAT>(loop_);
    at->SetDeviceName("IR");
    EXPECT_TRUE(at->OpenComm());
    EXPECT_FALSE(CommPort) << "no serial driver on the infrared link";
    return at;
  }
  // The link counts as held when the device cannot be opened a second time.
  bool LinkHeld() const { return OpenTtyDevice(modem_.SlavePath()) == nullptr; }
};

TEST_F(InfraredTest, OpenCommOnlyTestsTheLink) {
  auto at = OpenInfrared();
  // OpenComm on the infrared link leaves the device free: it only checks that the link can be
  // opened.
  EXPECT_FALSE(LinkHeld());

  dir_.WriteFile("quorvex.ini", "[Ports]\r\nIR=/dev/quorvex-no-such-link\r\n");
  clsAT missing(loop_);
  missing.SetDeviceName("IR");
  EXPECT_FALSE(missing.OpenComm());
  // The lower-case name is taken as a serial port rather than the infrared link.
  missing.SetDeviceName("ir");  // a serial port name, and no such port
  EXPECT_FALSE(missing.OpenComm());
}

TEST_F(InfraredTest, ExchangesTakeTheRawReplyAndTheLinkClosesAfterAMessage) {
  auto at = OpenInfrared();
  const auto start = Clock::now();
  EXPECT_EQ(Exchange(*at, "AT"), 0);
  // The infrared reply comes back as a buffer of exactly 50000 bytes: the raw bytes, including the
  // echoed CR, followed by blanks.
  EXPECT_EQ(RxBuffer.size(), 50000u);
  EXPECT_THAT(RxBuffer, StartsWith("AT\r\r\nOK\r\n   "));
  EXPECT_TRUE(LinkHeld()) << "the link stays open between exchanges";

  modem_.AddFault("AT+CSQ", Fault::CmsError(500));
  EXPECT_EQ(Exchange(*at, "AT+CSQ"), -1);
  EXPECT_THAT(RxBuffer, StartsWith("AT+CSQ\r\r\n+CMS ERROR: 500\r\n "));

  modem_.AddFault("AT+CMGS", Fault::Raw("\r\n+CMGS: 9\r\n\r\nOK\r\n").AfterPdu());
  EXPECT_EQ(Exchange(*at, "AT+CMGS=5", ">"), 0) << "the prompt ends the reply";
  // An empty terminator sends the PDU ending in ctrl-Z with no CR after it.
  at->SetTerminator("");
  EXPECT_EQ(Exchange(*at, "0011000B\x1a", "+CMGS:"), 0);
  EXPECT_THAT(RxBuffer, HasSubstr("+CMGS: 9\r\n"));
  EXPECT_FALSE(LinkHeld()) << "closed after the end-of-message character";
  EXPECT_LT(Clock::now() - start, 3s) << "no exchange waited out its limit";

  // The CR terminator is restored for the ordinary command that follows.
  at->SetTerminator("\r");
  EXPECT_EQ(Exchange(*at, "AT"), 0) << "the next exchange opens a fresh link";
  EXPECT_TRUE(LinkHeld());
}

}  // namespace
