// The serial driver on a scripted device: chunked output, writes that stall
// or take part of a chunk, reads, line errors, modem status and time-outs.
#include "serial/comm.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/error.h"
#include "serial/comm_port.h"
#include "serial/receive_buffer.h"

namespace {

// What the scripted device saw and will do, shared with the test.
struct Line {
  std::deque<size_t> takes;  // how much each coming write call takes; empty: all
  std::vector<size_t> write_calls;
  std::string written;
  std::deque<std::string> incoming;
  bool read_fails = false;
  bool status_ok = true;
  uint32_t status = 0;
  uint32_t line_errors = 0;
  bool error_test_fails = false;
  int clears = 0;
  CommTimeouts timeouts;
};

class ScriptedDevice : public SerialDevice {
 public:
  explicit ScriptedDevice(Line& line) : line_(line) {}

  IoResult Read(char* buffer, size_t size, size_t& count) override {
    count = 0;
    if (line_.read_fails) return IoResult::kFailed;
    if (line_.incoming.empty()) return IoResult::kPending;
    std::string& next = line_.incoming.front();
    count = std::min(size, next.size());
    next.copy(buffer, count);
    next.erase(0, count);
    if (next.empty()) line_.incoming.pop_front();
    return IoResult::kDone;
  }
  IoResult Write(const char* data, size_t size, size_t& count) override {
    line_.write_calls.push_back(size);
    count = size;
    if (!line_.takes.empty()) {
      count = std::min(size, line_.takes.front());
      line_.takes.pop_front();
    }
    line_.written.append(data, count);
    return count == size ? IoResult::kDone : IoResult::kPending;
  }
  bool GetLineSettings(LineSettings&) override { return true; }
  bool SetLineSettings(const LineSettings&) override { return true; }
  CommTimeouts GetTimeouts() const override { return line_.timeouts; }
  bool SetTimeouts(const CommTimeouts& t) override {
    line_.timeouts = t;
    return true;
  }
  bool ModemStatus(uint32_t& bits) override {
    bits = line_.status;
    return line_.status_ok;
  }
  bool LineErrorsPending(bool& pending) override {
    pending = line_.line_errors != 0;
    return !line_.error_test_fails;
  }
  uint32_t ClearLineErrors() override {
    ++line_.clears;
    const uint32_t flags = line_.line_errors;
    line_.line_errors = 0;
    return flags;
  }
  const Waitable* ReadyHandle() const override { return nullptr; }

 private:
  Line& line_;
};

class CommTest : public ::testing::Test {
 protected:
  CommTest()
      : comm_([this](const std::string& path) -> std::unique_ptr<SerialDevice> {
          if (path != "/dev/scripted") return nullptr;
          return std::make_unique<ScriptedDevice>(line_);
        }) {
    RxBuffer.clear();
  }
  ~CommTest() override { RxBuffer.clear(); }

  void Open() { comm_.OpenComm("COM/dev/scripted"); }

  static uint32_t RaisedNumber(const std::function<void()>& f) {
    try {
      f();
    } catch (const ObjectError& e) {
      EXPECT_EQ(e.Source(), "dwComm");
      return e.Number();
    }
    return 0;
  }

  Line line_;
  dwComm comm_;
};

TEST_F(CommTest, OutputGoesOutInChunksOf1024EachAfterThePreviousFinished) {
  Open();
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i % 26);
  line_.takes = {0, 1024, 0};  // the first and second chunks stall once

  EXPECT_TRUE(comm_.CommOutput(text));
  EXPECT_EQ(line_.write_calls, (std::vector<size_t>{1024}));
  EXPECT_TRUE(comm_.IoPending(1));
  EXPECT_EQ(comm_.PendingOutput().size(), 1976u);

  comm_.Poll();  // first chunk finishes, second starts and stalls
  EXPECT_EQ(comm_.PendingOutput().size(), 952u);
  EXPECT_TRUE(comm_.IoPending(1));

  comm_.Poll();  // second finishes, the last 952 go at once
  EXPECT_FALSE(comm_.IoPending(1));
  EXPECT_EQ(comm_.PendingOutput(), "");
  EXPECT_EQ(line_.write_calls, (std::vector<size_t>{1024, 1024, 1024, 1024, 952}));
  EXPECT_EQ(line_.written, text);
}

TEST_F(CommTest, PartialWriteKeepsItsRemainder) {
  Open();
  const std::string text = std::string(1000, 'x') + std::string(500, 'y');
  line_.takes = {300, 200};
  EXPECT_TRUE(comm_.CommOutput(text));
  comm_.Poll();
  comm_.Poll();
  EXPECT_EQ(line_.write_calls, (std::vector<size_t>{1024, 724, 524, 476}));
  EXPECT_EQ(line_.written, text);
  EXPECT_FALSE(comm_.IoPending(1));
}

TEST_F(CommTest, TerminatorQueuedBehindAStalledCommandFollowsIt) {
  Open();
  line_.takes = {0};
  EXPECT_TRUE(comm_.CommOutput("AT"));
  EXPECT_TRUE(comm_.CommOutput("\r"));
  EXPECT_EQ(comm_.PendingOutput(), "\r");
  comm_.Poll();
  EXPECT_EQ(line_.written, "AT\r");

  line_.write_calls.clear();
  EXPECT_TRUE(comm_.CommOutput(""));
  EXPECT_TRUE(line_.write_calls.empty()) << "nothing queued, nothing written";
}

TEST_F(CommTest, ClosedDriverRaisesNotOpenAndStaysQuiet) {
  EXPECT_EQ(RaisedNumber([&] { comm_.OpenComm("COM/dev/absent"); }), 0x80047922u);
  EXPECT_EQ(comm_.hCommDev(), nullptr);
  EXPECT_EQ(comm_.DeviceName(), "COM/dev/absent");
  EXPECT_EQ(RaisedNumber([&] { comm_.CommOutput("AT"); }), 0x80047923u);
  EXPECT_EQ(RaisedNumber([&] { comm_.Poll(); }), 0x80047923u);
  EXPECT_EQ(RaisedNumber([&] { comm_.SetCommState(); }), 0x80047923u);
  EXPECT_EQ(RaisedNumber([&] { comm_.CTS_ON(); }), 0x80047923u);
  EXPECT_FALSE(comm_.SetCommTimeouts());
  comm_.CloseComm();
  comm_.CloseComm();
  EXPECT_EQ(comm_.ReadyHandle(), nullptr);
}

TEST_F(CommTest, PollTimerProcSwallowsDriverErrors) {
  CommPort = std::make_unique<dwComm>();  // never opened
  EXPECT_NO_THROW(PollTimerProc());
  EXPECT_EQ(CommPortWaitable(), nullptr);
  CommPort.reset();
  EXPECT_NO_THROW(PollTimerProc());
}

TEST_F(CommTest, ReadsDeliverTheirBytesAndAPollStartsOrFinishesOne) {
  line_.incoming = {"hello\r"};
  Open();  // the first read finishes at once
  EXPECT_EQ(RxBuffer, "hello\r\n");
  EXPECT_FALSE(comm_.IoPending(0));

  comm_.Poll();  // nothing there: the read stays outstanding
  EXPECT_TRUE(comm_.IoPending(0));
  comm_.Poll();
  EXPECT_TRUE(comm_.IoPending(0));

  line_.incoming = {std::string(1500, 'z')};
  comm_.Poll();  // finishes the outstanding read with 1024 bytes
  EXPECT_EQ(RxBuffer.size(), 7u + 1024u);
  EXPECT_FALSE(comm_.IoPending(0));
  comm_.Poll();  // the next read finishes at once with the rest
  EXPECT_EQ(RxBuffer.size(), 7u + 1500u);

  comm_.Poll();  // a new read starts and waits
  EXPECT_TRUE(comm_.IoPending(0));
  line_.read_fails = true;
  comm_.Poll();  // the outstanding read ends without bytes
  EXPECT_FALSE(comm_.IoPending(0));
  EXPECT_EQ(RaisedNumber([&] { comm_.Poll(); }), 0x80047925u);
}

TEST_F(CommTest, AReopenedPortStartsItsLineEndsAfresh) {
  line_.incoming = {"OK\r"};
  Open();
  line_.incoming = {"\nAT"};
  Open();  // the LF opens the new port's text: a line end of its own
  EXPECT_EQ(RxBuffer, "OK\r\n\r\nAT");
}

TEST_F(CommTest, LineErrorsAreTakenAndClearedByTheEventChannel) {
  Open();
  line_.line_errors = kLineParity | kLineFrame;
  comm_.Poll();
  EXPECT_EQ(line_.clears, 1);
  EXPECT_EQ(line_.line_errors, 0u);
  comm_.Poll();  // no news: the wait stays outstanding
  comm_.Poll();
  EXPECT_EQ(line_.clears, 1);
  line_.line_errors = kLineBreak;
  comm_.Poll();
  EXPECT_EQ(line_.clears, 2);

  comm_.Poll();  // a new wait starts
  line_.error_test_fails = true;
  comm_.Poll();  // ends the outstanding wait
  EXPECT_EQ(RaisedNumber([&] { comm_.Poll(); }), 0x80047926u);
}

TEST_F(CommTest, ModemStatusBits) {
  Open();
  line_.status = 0xB0;
  EXPECT_TRUE(comm_.RLSD_ON());
  EXPECT_TRUE(comm_.CTS_ON());
  EXPECT_TRUE(comm_.DSR_ON());
  EXPECT_FALSE(comm_.RING_ON());
  line_.status_ok = false;
  EXPECT_EQ(RaisedNumber([&] { comm_.RING_ON(); }), 0x80047924u);
}

TEST_F(CommTest, OpenSetsTheTimeoutsAndAReopenSetsThemBack) {
  Open();
  EXPECT_EQ(line_.timeouts.read_interval, 1u);
  EXPECT_EQ(line_.timeouts.read_total_constant, 10u);
  EXPECT_EQ(line_.timeouts.write_total_multiplier, 1u);
  comm_.SetReadTotalTimeoutConstant(50);
  EXPECT_TRUE(comm_.SetCommTimeouts());
  EXPECT_EQ(line_.timeouts.read_total_constant, 50u);
  Open();
  EXPECT_EQ(line_.timeouts.read_total_constant, 10u);
}

}  // namespace
