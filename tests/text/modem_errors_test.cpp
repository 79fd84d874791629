// The modem's error codes in words: a few codes from each range, the edges
// of the ranges, and codes the table does not know.
#include "text/modem_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModemErrors, CmsCodesFromEachRange) {
  const struct {
    int code;
    const char* meaning;
  } cases[] = {
      {1, "unassigned (unallocated) number"},
      {21, "short message transfer rejected"},
      {42, "congestion"},
      {127, "interworking, unspecified"},
      {300, "ME failure"},
      {304, "invalid PDU mode parameter"},
      {310, "SIM not inserted"},
      {321, "invalid memory index"},
      {330, "SMSC address unknown"},
      {340, "no +CNMA acknowledgement expected"},
      {500, "unknown error"},
      {512, "manufacturer-specific error"},
      {520, "manufacturer-specific error"},
      // Not in the table: reserved, unassigned, or past the ranges.
      {0, ""},
      {2, ""},
      {128, ""},
      {306, ""},
      {341, ""},
      {501, ""},
      {521, ""},
      {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::CmsErrorMeaning(c.code), c.meaning) << c.code;
}

TEST(ModemErrors, CmeCodesFromEachRange) {
  const struct {
    int code;
    const char* meaning;
  } cases[] = {
      {0, "phone failure"},
      {3, "operation not allowed"},
      {10, "SIM not inserted"},
      {11, "SIM PIN required"},
      {21, "invalid index"},
      {32, "network not allowed - emergency calls only"},
      {100, "unknown error"},
      {103, "illegal MS"},
      {133, "requested service option not subscribed"},
      {150, "invalid mobile class"},
      {8, ""},
      {33, ""},
      {101, ""},
      {151, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::CmeErrorMeaning(c.code), c.meaning) << c.code;
}

TEST(ModemErrors, MeaningOfAnErrorLine) {
  const struct {
    const char* line;
    const char* meaning;
  } cases[] = {
      {"+CME ERROR: 10", "SIM not inserted"},
      {"+CMS ERROR: 500", "unknown error"},
      {"+CMS ERROR:321", "invalid memory index"},
      {"+CMS ERROR: 321 ", "invalid memory index"},
      {"+CME ERROR: SIM not inserted", ""},  // already in words
      {"+CMS ERROR: 3x", ""},
      {"+CMS ERROR: ", ""},
      {"ERROR", ""},
      {"+CSQ: 21,99", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::ErrorLineMeaning(c.line), c.meaning) << c.line;
}

}  // namespace
