// Received text: every line-end style becomes one CR LF, also when a pair is
// split over two reads; and the seconds clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serial/comm.h"
#include "serial/line_ends.h"
#include "serial/receive_buffer.h"

namespace {

struct Case {
  std::vector<std::string> chunks;
  std::string expected;
};

TEST(LineEndsTest, EveryStyleBecomesOneCrLf) {
  const Case cases[] = {
      {{"OK\r\n"}, "OK\r\n"},
      {{"\n\r"}, "\r\n"},
      {{"a\nb\n"}, "a\r\nb\r\n"},
      {{"a\rb\r"}, "a\r\nb\r\n"},
      {{"\r\r"}, "\r\n\r\n"},
      {{"\n\n"}, "\r\n\r\n"},
      {{"\r\n\r\n"}, "\r\n\r\n"},
      {{"\n\r\n"}, "\r\n\r\n"},  // LF CR, then a lone LF
      {{"AT\r\r\nOK\r\n"}, "AT\r\n\r\nOK\r\n"},
      {{"OK\r", "\n"}, "OK\r\n"},
      {{"OK\n", "\r"}, "OK\r\n"},
      {{"OK\r", "\r\n"}, "OK\r\n\r\n"},
      {{"A\r", "", "\nB"}, "A\r\nB"},  // an empty read keeps the half pair open
      {{"A\r", "x", "\n"}, "A\r\nx\r\n"},
      {{std::string("a\0b", 3)}, std::string("a\0b", 3)},
      {{""}, ""},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& chunk : c.chunks) trace += "[" + chunk + "]";
    SCOPED_TRACE(trace);
    LineEndNormaliser normaliser;
    std::string out;
    for (const std::string& chunk : c.chunks) normaliser.Append(out, chunk);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ReceiveBufferTest, ReceiveDataAppendsNormalisedTextOfThePortsStream) {
  dwComm comm;  // never opened: only its stream of text is used
  RxBuffer = "before";
  ReceiveData(&comm.LineEnds(), "");
  EXPECT_EQ(RxBuffer, "before");
  ReceiveData(&comm.LineEnds(), "\nOK\n");
  ReceiveData(&comm.LineEnds(), "+CMGS: 5\r");
  ReceiveData(&comm.LineEnds(), "\n");
  EXPECT_EQ(RxBuffer, "before\r\nOK\r\n+CMGS: 5\r\n");

  ReceiveData(&comm.LineEnds(), "A\r");
  dwComm other;
  ReceiveData(&other.LineEnds(), "\nB");
  ReceiveData(nullptr, "\r");
  ReceiveData(nullptr, "\n");
  EXPECT_EQ(RxBuffer, "before\r\nOK\r\n+CMGS: 5\r\nA\r\n\r\nB\r\n\r\n")
      << "another port, or none, continues no half-seen line end";
  RxBuffer.clear();
}

TEST(ReceiveBufferTest, TicksCountAndHoldAtTheTop) {
  SecondsTick = 0;
  for (int i = 0; i < 3; ++i) TickTimerProc();
  EXPECT_EQ(SecondsTick, 3);
  SecondsTick = 32766;
  TickTimerProc();
  TickTimerProc();
  EXPECT_EQ(SecondsTick, 32767);
  SecondsTick = 0;
}

}  // namespace
