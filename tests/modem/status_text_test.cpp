// The readiness answers put in words, and which failures of a submission
// pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "modem/retry.h"
#include "modem/status_text.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// Each row pairs a raw signal reading with the expected text. The dBm figure is -113 + 2 × rssi: 0
// gives -113, 9 gives -95 and 31 gives -51. The bar steps fall between the listed readings, so 3
// is still 0 bars while 4 is 1. Readings 99, 32 and -1 lie outside 0..31 and must give no text.
TEST(StatusTextTest, SignalInDbmAndBars) {
  const struct {
    int rssi;
    std::optional<std::string> text;
  } cases[] = {
      {0, "-113 dBm (0 of 5)"}, {4, "-105 dBm (1 of 5)"}, {3, "-107 dBm (0 of 5)"}, {9, "-95 dBm (2 of 5)"},
      {14, "-85 dBm (3 of 5)"}, {20, "-73 dBm (4 of 5)"}, {24, "-65 dBm (5 of 5)"}, {31, "-51 dBm (5 of 5)"},
      {99, std::nullopt},       {32, std::nullopt},       {-1, std::nullopt},
  };
  for (const auto& c : cases) {
    // Tags each failure with its reading, so a bad row can be found from inside the shared loop.
    SCOPED_TRACE(c.rssi);
    EXPECT_EQ(SignalText(c.rssi), c.text);
  }
}

// The state is read from both reply shapes. When the second field is a number, that field is the
// state: "0,5" gives 5 and "2,1,..." gives 1. Otherwise the first field is the state, as in "3" or
// "1,\"00C3\",...". A field that is not a number gives nullopt. Of the states 0 to 5, only 1 and 5
// count as registered.
TEST(StatusTextTest, RegistrationStateOfEachForm) {
  EXPECT_THAT(RegistrationState("0,5"), Optional(5));
  EXPECT_THAT(RegistrationState("2,1,\"00C3\",\"1A2B\",7"), Optional(1));
  EXPECT_THAT(RegistrationState("3"), Optional(3)) << "the unsolicited form";
  EXPECT_THAT(RegistrationState("1,\"00C3\",\"1A2B\""), Optional(1)) << "unsolicited, with the cell";
  EXPECT_EQ(RegistrationState("x,y"), std::nullopt);
  EXPECT_TRUE(IsRegistered(1) && IsRegistered(5));
  EXPECT_FALSE(IsRegistered(0) || IsRegistered(2) || IsRegistered(3) || IsRegistered(4));
}

// Each memory is a triple of quoted name, used count and total. A repeated name is listed once, at
// the place where it first appears. A single triple with a non-numeric count yields no lines at
// all, not a partial line.
TEST(StatusTextTest, EachMemoryOnceInOrder) {
  EXPECT_THAT(MemoryLines("\"SM\",3,30,\"ME\",0,100,\"SM\",3,30"),
              ElementsAre("Memory SM: 3 of 30", "Memory ME: 0 of 100"));
  EXPECT_THAT(MemoryLines("\"MT\",5,130"), ElementsAre("Memory MT: 5 of 130")) << "one memory reported";
  EXPECT_THAT(MemoryLines("\"SM\",x,30"), ElementsAre());
}

// A cause string means the failure passes, and nullopt means it does not. Any text before the
// error line, such as the echoed "0011...", is ignored. A reply with no final result at all, even
// an empty one, counts as a time-out. CMS codes 512 and 514 pass but 515 does not. An error given
// in words rather than a code, and a bare ERROR, never pass.
TEST(PassingFailureTest, PassingErrorsAndTimeOutsPassOthersDoNot) {
  const struct {
    const char* reply;
    std::optional<std::string> cause;
  } cases[] = {
      {"\r\n+CMS ERROR: 42\r\n", "+CMS ERROR: 42 (congestion)"},
      {"0011...\r\n+CMS ERROR: 332\r\n", "+CMS ERROR: 332 (network timeout)"},
      {"\r\n+CMS ERROR: 512\r\n", "+CMS ERROR: 512 (manufacturer-specific error)"},
      {"\r\n+CMS ERROR: 514\r\n", "+CMS ERROR: 514 (manufacturer-specific error)"},
      {"\r\n+CME ERROR: 30\r\n", "+CME ERROR: 30 (no network service)"},
      {"0011000A915619325476", "no reply in time"},
      {"", "no reply in time"},
      {"\r\n+CMS ERROR: 21\r\n", std::nullopt},   // rejected
      {"\r\n+CMS ERROR: 1\r\n", std::nullopt},    // unassigned number
      {"\r\n+CMS ERROR: 10\r\n", std::nullopt},   // barred
      {"\r\n+CMS ERROR: 310\r\n", std::nullopt},  // no SIM
      {"\r\n+CMS ERROR: 515\r\n", std::nullopt},
      {"\r\n+CMS ERROR: 41\r\n", "+CMS ERROR: 41 (temporary failure)"},
      {"\r\n+CME ERROR: 14\r\n", "+CME ERROR: 14 (SIM busy)"},
      {"\r\n+CMS ERROR: network timeout\r\n", std::nullopt},
      {"\r\nERROR\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(PassingFailure(c.reply), c.cause);
  }
}

}  // namespace
