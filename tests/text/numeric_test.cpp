#include "text/numeric.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTests, IsNumericText) {
  struct {
    const char* text;
    bool numeric;
  } cases[] = {
      {"91234567", true}, {" 42 ", true},   {"+5", true},     {"-3", true},    {"2.5", true},
      {".5", true},       {"1,234", true},  {"1e3", true},    {"1E-3", true},  {"", false},
      {"   ", false},     {"abc", false},   {"1.2.3", false}, {"1e", false},   {"12a", false},
      {"+", false},       {",5", false},    {"1 2", false},   {"1.5,0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumericText(c.text), c.numeric) << '"' << c.text << '"';
}

TEST(TextTests, IsUnicodeText) {
  EXPECT_FALSE(IsUnicodeText(""));
  EXPECT_FALSE(IsUnicodeText("plain ascii"));
  EXPECT_FALSE(IsUnicodeText("\xC3\xA9\xC3\xBF"));  // é, ÿ: codes below 256
  EXPECT_TRUE(IsUnicodeText("\xC4\x80"));          // U+0100
  EXPECT_TRUE(IsUnicodeText("a\xF0\x9F\x98\x80"));  // beyond U+FFFF
}

}  // namespace
