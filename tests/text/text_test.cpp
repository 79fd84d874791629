// The shared text helpers that several subsystems lean on.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "text/number.h"
#include "text/text.h"

namespace {

TEST(NextCodePoint, ReadsUtf8AndTakesAnyOtherByteAsLatin1) {
  const struct {
    const char* label;
    std::string text;
    char32_t code_point;
    size_t length;
  } cases[] = {
      {"ASCII", "a", U'a', 1},
      {"two bytes", "\xC3\xA9", U'é', 2},
      {"three bytes", "\xE2\x82\xAC", U'€', 3},
      {"four bytes", "\xF0\x9F\x98\x80x", U'\U0001F600', 4},
      {"lone continuation byte", "\xA9", 0xA9, 1},
      {"cut sequence", "\xE2\x82", 0xE2, 1},
      {"overlong form", "\xC0\xAF", 0xC0, 1},
      {"surrogate", "\xED\xA0\x80", 0xED, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    size_t i = 0;
    EXPECT_EQ(text::NextCodePoint(c.text, i), c.code_point);
    EXPECT_EQ(i, c.length);
  }
  EXPECT_EQ(text::ToUtf16("\xF0\x9F\x98\x80\xFF"), u"\U0001F600\u00FF");
  EXPECT_EQ(text::Utf16Length("\xF0\x9F\x98\x80\xFF"), 3u);
}

TEST(ReadNumber, TheGrammarOfOptionsMenusAndProfile) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {" 42 ", 42},   {"+5", 5},        {"-3", -3},          {"1,000", 1000},      {"1,2,3.5", 123.5},
      {".5", 0.5},    {"1.", 1},        {"1E-3", 0.001},     {"2.5e+1", 25},       {"+-3", std::nullopt},
      {"", std::nullopt}, {"1.5,0", std::nullopt}, {",5", std::nullopt}, {"1e", std::nullopt},
      {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x10", std::nullopt}, {"\t1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text::ReadNumber(c.text), c.value);
  }
  // Too large for a double: infinity, not "no number", so callers can say overflow.
  EXPECT_EQ(text::ReadNumber("-1e999"), -HUGE_VAL);
}

TEST(TextHelpers, TrimSetsCaseAndMonths) {
  EXPECT_EQ(text::Trim("  a b  "), "a b");
  EXPECT_EQ(text::Trim("\t a\t", " \t"), "a");
  EXPECT_EQ(text::Trim("\ta ", " "), "\ta");
  EXPECT_EQ(text::Trim(" \t ", " \t"), "");
  EXPECT_TRUE(text::EqualsNoCase("Defaults", "dEFAULTS"));
  EXPECT_FALSE(text::EqualsNoCase("Default", "Defaults"));
  EXPECT_FALSE(text::EqualsNoCase("Defaults", "Default"));
  EXPECT_EQ(text::MonthAbbreviation(1), "Jan");
  EXPECT_EQ(text::MonthAbbreviation(12), "Dec");
  EXPECT_EQ(text::MonthAbbreviation(0), "");
  EXPECT_EQ(text::MonthAbbreviation(13), "");
}

}  // namespace
