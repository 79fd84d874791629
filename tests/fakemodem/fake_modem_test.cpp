// The fake modem over a real pseudo-terminal, as the program's serial port
// sees it.
#include "support/fake_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/program.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// A client end on the slave, like the program's port.
class Port {
 public:
  explicit Port(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Write(std::string_view bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Reads until `size` bytes came or `limit` passed.
  std::string Read(size_t size, milliseconds limit = milliseconds(3000)) {
    std::string got;
    const auto end = Clock::now() + limit;
    while (got.size() < size && Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) got.append(buf, size_t(n));
    }
    return got;
  }

 private:
  int fd_;
};

TEST(FakeModemTest, AnswersOverThePty) {
  FakeModem modem;
  Port port(modem.SlavePath());
  ASSERT_TRUE(port.is_open());
  port.Write("AT\r");
  EXPECT_EQ(port.Read(9), "AT\r\r\nOK\r\n");
  EXPECT_EQ(modem.Commands(), std::vector<std::string>{"AT"});
}

TEST(FakeModemTest, SurvivesTheClientClosingAndReopening) {
  FakeModem modem;
  modem.SetEcho(false);
  for (int i = 0; i < 2; ++i) {
    Port port(modem.SlavePath());
    port.Write("AT\r");
    EXPECT_EQ(port.Read(6), "\r\nOK\r\n") << "open " << i;
  }
}

TEST(FakeModemTest, DelayedSplitReplyComesInPieces) {
  FakeModem modem;
  modem.SetEcho(false);
  modem.AddFault("AT", Fault::Split(2, milliseconds(150)).After(milliseconds(100)));
  Port port(modem.SlavePath());
  const auto start = Clock::now();
  port.Write("AT\r");
  // The cut itself is checked on the interpreter; here, the waits are kept.
  EXPECT_EQ(port.Read(6), "\r\nOK\r\n");
  EXPECT_GE(Clock::now() - start, milliseconds(250));
}

TEST(FakeModemTest, SendsUnsolicitedText) {
  FakeModem modem;
  Port port(modem.SlavePath());
  modem.Send("\r\n+CMTI: \"SM\",1\r\n");
  EXPECT_EQ(port.Read(17), "\r\n+CMTI: \"SM\",1\r\n");
}

TEST(FakeModemTest, FlushLineDropsAReplyNobodyRead) {
  FakeModem modem;
  modem.SetEcho(false);
  modem.AddFault("AT", Fault::Delay(milliseconds(50)));
  const auto asked = Clock::now();
  {
    Port port(modem.SlavePath());
    port.Write("AT\r");
  }
  ASSERT_TRUE(modem.WaitForCommands(1, milliseconds(3000)));
  // Flushed only once the late reply is on the line.
  const auto limit = Clock::now() + milliseconds(3000);
  while (modem.LastWrite() <= asked && Clock::now() < limit) {
    std::this_thread::sleep_for(milliseconds(1));
  }
  ASSERT_GT(modem.LastWrite(), asked) << "the reply never went out";
  modem.FlushLine();
  Port port(modem.SlavePath());
  EXPECT_EQ(port.Read(1, milliseconds(100)), "");
}

// Latency figures subtract LastWrite() from the time the reply was read:
// the stamp must already be there, and not later, when the bytes arrive.
TEST(FakeModemTest, LastWriteFallsBetweenTheAskAndTheReply) {
  FakeModem modem;
  modem.SetEcho(false);
  Port port(modem.SlavePath());
  for (int round = 0; round < 200; ++round) {
    const auto asked = Clock::now();
    port.Write("AT\r");
    ASSERT_EQ(port.Read(6), "\r\nOK\r\n");
    const auto read = Clock::now();
    const auto stamp = modem.LastWrite();
    ASSERT_GT(stamp, asked) << "round " << round;
    ASSERT_LE(stamp, read) << "round " << round;
  }
}

// Skipped-time spans end at the program's next write: the count must have
// it the moment write() returns, long before the modem's thread reads it.
TEST(FakeModemTest, BytesFromProgramCountsAWriteAtOnce) {
  FakeModem modem;
  modem.SetEcho(false);
  Port port(modem.SlavePath());
  for (size_t round = 1; round <= 200; ++round) {
    port.Write("AT\r");
    ASSERT_EQ(modem.BytesFromProgram(), 3 * round) << "round " << round;
    ASSERT_EQ(port.Read(6), "\r\nOK\r\n");
  }
}

TEST(FakeModemTest, BusyPortKeepsOthersOut) {
  FakeModem modem;
  BusyPort busy(modem.SlavePath());
  EXPECT_THROW(BusyPort(modem.SlavePath()), std::runtime_error);
}

TEST(FakeModemTest, StopsWhileAReplyIsPending) {
  const auto start = Clock::now();
  {
    FakeModem modem;
    modem.AddFault("AT", Fault::Delay(milliseconds(30000)));
    Port port(modem.SlavePath());
    port.Write("AT\r");
    ASSERT_TRUE(modem.WaitForCommands(1, milliseconds(3000)));
  }
  EXPECT_LT(Clock::now() - start, milliseconds(5000));
}

// The whole chain the end-to-end tests stand on: the program opens the pty
// by its path, and the modem hears it and answers.
TEST(FakeModemTest, ServesTheRealProgram) {
  FakeModem modem;
  Program program;
  const RunResult r = program.Run({"/action=init", modem.PortOption(), "/baud=115200"});
  EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"ATZ", "ATE0", "AT+CMGF=0"})) << r;
  EXPECT_EQ(modem.Received(), "ATZ\rATE0\rAT+CMGF=0\r");
  EXPECT_NE(r.out.find("GSM Modem/phone IS initialised"), std::string::npos) << r;
}

TEST(FakeModemTest, NewMessageIsStoredAndNamedOnTheLine) {
  FakeModem modem;
  modem.SetEcho(false);
  modem.AddMessage("SM", 1, MessageStatus::kRead, "00");
  Port port(modem.SlavePath());
  port.Write("AT+CNMI=2,1,0,2,0\r");
  EXPECT_EQ(port.Read(6), "\r\nOK\r\n");
  EXPECT_EQ(modem.ReceiveMessage("SM", "0011"), 2) << "the first free index";
  EXPECT_EQ(port.Read(17), "\r\n+CMTI: \"SM\",2\r\n");
  EXPECT_EQ(modem.ReceiveReport("ME", "0022"), 1);
  EXPECT_EQ(port.Read(17), "\r\n+CDSI: \"ME\",1\r\n");
  ASSERT_EQ(modem.Messages("SM").size(), 2u);
  EXPECT_EQ(modem.Messages("SM")[1].status, MessageStatus::kUnread);
}

TEST(FakeModemTest, VanishesAndReturnsBehindItsLink) {
  ScopedTempDir dir;
  const std::string link = dir.Path("modem");
  FakeModem modem(link);
  modem.AddMessage("SM", 4, MessageStatus::kUnread, "00");
  EXPECT_EQ(modem.DevicePath(), link);
  EXPECT_EQ(modem.PortOption(), "/port=" + link);
  {
    Port port(link);
    ASSERT_TRUE(port.is_open());
    modem.Vanish();
    pollfd p{port.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_TRUE(p.revents & POLLHUP) << "the open line hangs up";
    EXPECT_FALSE(Port(link).is_open()) << "and the path is gone";
    EXPECT_EQ(modem.ReceiveMessage("SM", "0011"), 1) << "still stored while away, unnamed";
  }
  modem.Return();
  Port port(link);
  ASSERT_TRUE(port.is_open());
  port.Write("AT\r");
  EXPECT_EQ(port.Read(9), "AT\r\r\nOK\r\n") << "powered on afresh: echo on";
  EXPECT_EQ(modem.Messages("SM").size(), 2u) << "the memories stay";
}

}  // namespace
