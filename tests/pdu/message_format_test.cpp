/*
 * Checks how a text's format is chosen and how much of it fits one message. 7-bit is chosen only
 * when IsUnicodeText lets the text through, so FitsGsm7 can accept characters that are still sent
 * as UCS2. A 7-bit message holds 160 septets, each extension character taking two, and
 * CutToOneMessage stops before an escape pair rather than split it. A UCS2 message holds 70 UTF-16
 * units, and a surrogate pair that does not fit is left out whole.
 */
#include "pdu/message_format.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace {

struct FormatCase {
  const char* text;
  int32_t format;
  const char* note;
};

TEST(MessageFormat, ChoosesUcs2OnlyWhenSevenBitCannotCarryTheText) {
  const FormatCase cases[] = {
      {"hello", kFormatGsm7, ""},
      {"", kFormatGsm7, ""},
      {"@£$¥èéùìòÇØøÅåÆæßÉ¤¡ÄÖÑÜ§¿äöñüà_\r\n", kFormatGsm7, "every mapped Latin-1 character"},
      {"[\\]^{|}~", kFormatGsm7, "extension table"},
      {"á", kFormatUcs2, "Latin-1 but not GSM"},
      {"ç", kFormatUcs2, "only the capital Ç is GSM"},
      {"`", kFormatUcs2, "backtick: GSM 96 is ¿"},
      {"tab\there", kFormatUcs2, "control character"},
      {"©", kFormatUcs2, ""},
      {"€", kFormatUcs2, "fits 7-bit, but IsUnicodeText decides first"},
      {"Δ", kFormatUcs2, "likewise a GSM Greek capital"},
      {"日本", kFormatUcs2, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseMsgFormat(c.text), c.format) << c.text << " " << c.note;
  }
  EXPECT_TRUE(FitsGsm7("€ΔΦΓΛΩΠΨΣΘΞ\f"));
  EXPECT_FALSE(FitsGsm7("a`"));
}

TEST(MessageFormat, SevenBitCountsSeptetsAndNeverSplitsAnEscapePair) {
  EXPECT_EQ(Gsm7Septets("abc"), 3u);
  // "a{b}" counts 1 + 2 + 1 + 2 = 6, each brace being the escape plus its own code.
  EXPECT_EQ(Gsm7Septets("a{b}"), 6u);
  EXPECT_EQ(Gsm7Septets("€"), 2u);

  const std::string plain(161, 'x');
  EXPECT_EQ(CutToOneMessage(plain, kFormatGsm7), std::string(160, 'x'));
  EXPECT_FALSE(FitsOneMessage(plain, kFormatGsm7));
  EXPECT_TRUE(FitsOneMessage(std::string(160, 'x'), kFormatGsm7));

  // 159 septets, then an escape pair that would need septets 160 and 161.
  const std::string edge = std::string(159, 'x') + "[";
  EXPECT_EQ(CutToOneMessage(edge, kFormatGsm7), std::string(159, 'x'));
  EXPECT_FALSE(FitsOneMessage(edge, kFormatGsm7));
  // 80 brackets fill exactly 160 septets.
  std::string brackets;
  for (int i = 0; i < 81; ++i) brackets += "]";
  // Each "]" takes two septets, so 80 of them reach 160 and the 81st is cut.
  EXPECT_EQ(CutToOneMessage(brackets, kFormatGsm7), brackets.substr(0, 80));
  EXPECT_TRUE(FitsOneMessage(brackets.substr(0, 80), kFormatGsm7));
}

TEST(MessageFormat, Ucs2CutsAtSeventyUnitsWithoutSplittingASurrogatePair) {
  const std::string seventy(70, 'a');
  EXPECT_EQ(CutToOneMessage(seventy + "b", kFormatUcs2), seventy);
  EXPECT_TRUE(FitsOneMessage(seventy, kFormatUcs2));
  // 69 units, then U+1F600 (two units): the pair is left out whole.
  const std::string pair = std::string(69, 'a') + "\U0001F600";
  // The emoji counts as two units, making 71, one over the limit.
  EXPECT_EQ(text::Utf16Length(pair), 71u);
  EXPECT_EQ(CutToOneMessage(pair, kFormatUcs2), std::string(69, 'a'));
  EXPECT_FALSE(FitsOneMessage(pair, kFormatUcs2));
  EXPECT_EQ(CutToOneMessage("短い", kFormatUcs2), "短い");
}

}  // namespace
