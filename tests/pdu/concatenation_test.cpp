// SplitText and EncodeSubmitParts: a long text as concatenated SMS-SUBMITs.
// Expected PDUs are packed by hand from the standard: header 05 00 03 ref
// total seq (6 octets = 48 bits, 1 fill bit to the septet boundary).
#include "pdu/concatenation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "country_code_fixture.h"
#include "pdu/message_format.h"

namespace {

using ConcatenationTest = CountryCodeTest;

// The helpers build texts whose size is known in counting units. A(n) is n septets and Zh(n) is n
// UTF-16 units, which the split cases below rely on.
std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string A(size_t n) { return Repeat("a", n); }    // 1 septet each
std::string Zh(size_t n) { return Repeat("ж", n); }   // 1 UTF-16 unit each
const std::string kEmoji = "\U0001F600";               // a surrogate pair: 2 units

// max_parts caps the number of pieces, and pieces holds the expected UTF-8 substrings in order.
struct SplitCase {
  std::string text;
  int32_t format;
  size_t max_parts;
  std::vector<std::string> pieces;
  const char* note;
};

// One message holds 160 septets. A part of a concatenated message holds 153: the 6 header octets
// plus 1 fill bit take 7 septets. A two-septet escape pair ("[" or "€") is never split across
// parts. In "A(152) + [", the pair would fill septets 153 and 154, so it moves whole and the first
// piece keeps 152. A max_parts of 1 or 0 cuts the text at 160 septets. Text beyond max_parts full
// parts is cut off.
TEST(SplitText, SevenBitSplitPoints) {
  const SplitCase cases[] = {
      {A(160), kFormatGsm7, 3, {A(160)}, "160 septets fit one message: no split"},
      {A(161), kFormatGsm7, 3, {A(153), A(8)}, "161: 153 septets in the first piece"},
      {A(152) + "[" + A(9), kFormatGsm7, 3, {A(152), "[" + A(9)},
       "escape pair on septets 153/154: goes whole to the second piece, the first keeps 152"},
      {A(151) + "[" + A(9), kFormatGsm7, 3, {A(151) + "[", A(9)}, "pair on septets 152/153 stays in the first piece"},
      {A(153) + "[" + A(6), kFormatGsm7, 3, {A(153), "[" + A(6)}, "pair opens the second piece"},
      {A(306), kFormatGsm7, 3, {A(153), A(153)}, "two full parts"},
      {A(307), kFormatGsm7, 3, {A(153), A(153), A(1)}, "307 septets: the last one opens a third part"},
      {A(400), kFormatGsm7, 2, {A(153), A(153)}, "beyond 2 parts the text is cut"},
      {A(400), kFormatGsm7, 1, {A(160)}, "1 part: the one-message cut"},
      {A(400), kFormatGsm7, 0, {A(160)}, "0 counts as 1"},
      {Repeat("€", 80), kFormatGsm7, 3, {Repeat("€", 80)}, "80 escape pairs are 160 septets: one message"},
      {Repeat("€", 81), kFormatGsm7, 3, {Repeat("€", 76), Repeat("€", 5)},
       "76 pairs fill 152 septets; the 77th would straddle the boundary"},
      {A(159) + "á", kFormatGsm7, 3, {A(159) + "á"}, "a character without a septet goes as one '?'"},
      {"", kFormatGsm7, 3, {""}, "empty text: one empty piece"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdu::SplitText(c.text, c.format, c.max_parts), c.pieces) << c.note;
  }
}

// In UCS2, one message holds 70 units. A part holds 67: the 140 octets, less 6 header octets, give
// 134 octets, which is 67 units. A surrogate pair that would take units 67 and 68 moves whole to
// the next piece. A one-message cut drops such a pair whole rather than keeping half of it.
TEST(SplitText, Ucs2SplitPoints) {
  const SplitCase cases[] = {
      {Zh(70), kFormatUcs2, 3, {Zh(70)}, "70 units fit one message"},
      {Zh(71), kFormatUcs2, 3, {Zh(67), Zh(4)}, "71: 67 units in the first piece"},
      {Zh(66) + kEmoji + Zh(3), kFormatUcs2, 3, {Zh(66), kEmoji + Zh(3)},
       "surrogate pair on units 67/68: goes whole to the second piece"},
      {Zh(65) + kEmoji + Zh(4), kFormatUcs2, 3, {Zh(65) + kEmoji, Zh(4)}, "pair on units 66/67 stays"},
      {Zh(68) + kEmoji, kFormatUcs2, 3, {Zh(68) + kEmoji}, "70 units with the pair last: one message"},
      {Zh(69) + kEmoji, kFormatUcs2, 1, {Zh(69)}, "one-message cut leaves the pair out whole"},
      {Zh(134), kFormatUcs2, 3, {Zh(67), Zh(67)}, ""},
      {Zh(135), kFormatUcs2, 5, {Zh(67), Zh(67), Zh(1)}, ""},
      {Zh(300), kFormatUcs2, 2, {Zh(67), Zh(67)}, "cut after 2 parts"},
      {A(71), 24, 3, {A(67), A(4)}, "any format but 0 counts UTF-16 units"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdu::SplitText(c.text, c.format, c.max_parts), c.pieces) << c.note;
  }
}

// 153 × 255 + 10 septets would need 256 parts. Although 1000 parts are allowed, the split stops at
// 255 full pieces, and the last piece is a full 153 septets.
TEST(SplitText, AtMost255Parts) {
  const auto pieces = pdu::SplitText(A(153 * 255 + 10), kFormatGsm7, 1000);
  ASSERT_EQ(pieces.size(), 255u);  // the total is one octet
  EXPECT_EQ(pieces.back(), A(153));
}

// The record as the sender fills it for 6591234567.
PDU Record(int32_t data_code, const std::string& number = "91234567") {
  // Only the number and the data coding are set. Each call returns a fresh record, so one case
  // cannot see fields that an earlier encode filled in.
  PDU pdu = Pdu();
  pdu.SetMSISDN(number);
  pdu.SetTP_DataCode(data_code);
  return pdu;
}

// kPangram is exactly 160 septets, one full message. Adding "Hello" makes 165 septets, which
// splits into 153 + 12 ("el six Hello"). In the same way, kGreekCyrillic + "!" is 71 units and
// splits into 67 + 4.
const std::string kPangram =
    "How razorback-jumping frogs can level six piqued gymnasts! How razorback-jumping frogs "
    "can level six piqued gymnasts! How razorback-jumping frogs can level six ";
// 70 UTF-16 units of Greek and Cyrillic.
const std::string kGreekCyrillic =
    "Καλημέρα κόσμε, πώς είσαι σήμερα; Привет, мир! Как дела? Всё хорошо, д";

// reference is the concatenation reference octet shared by every part, and pdus is the expected
// hex of each part in sequence order.
struct PartsCase {
  int32_t data_code;
  std::string text;
  uint8_t reference;
  std::vector<std::string> pdus;
  const char* note;
};

// Both texts need two parts. Each part's header carries the same reference, total 02 and sequence
// 01 or 02. The first octet is 51 in every part, the 11 of a single submit with TP-UDHI added.
TEST_F(ConcatenationTest, TwoPartMessagesDigitForDigit) {
  const PartsCase cases[] = {
      {kFormatGsm7, kPangram + "Hello", 0x2A,
       {// first octet 51: TP-UDHI; UDL A0 = 7 header septets + 153
        "0051000A9156193254760000FFA0" "0500032A0201"
        "90EF3B481ED6BFE5E2F078DD52D7DBF0B4FB0C32CBDFE739681C7683D8657B990D9AA7F120783A5E2F9341E77CDB"
        "1D9ED3E72110F27D07C9C3FAB75C1C1EAF5BEA7A1B9E769F4166F9FB3C078DC36E10BB6C2FB341F3341E044FC7EB"
        "6532E89C6FBBC373FA3C0442BEEF207958FF968BC3E3754B5D6FC3D3EE33C82C7F9FE7A071D80D6297ED",
        // "el six Hello": UDL 13 = 7 + 12; "e" (65) after 1 fill bit gives CA
        "0051000A9156193254760000FF13" "0500032A0202" "CA6CD03C8D0721CB6CF61B"},
       "7-bit: the text starts on septet 7, after one fill bit"},
      {kFormatUcs2, kGreekCyrillic + "!", 0xFF,
       {// UDL 8C = 6 header octets + 67 units
        "0051000A9156193254760008FF8C" "050003FF0201"
        "039A03B103BB03B703BC03AD03C103B1002003BA03CC03C303BC03B5002C002003C003CE03C2002003B503AF03C3"
        "03B103B9002003C303AE03BC03B503C103B1003B0020041F04400438043204350442002C0020043C043804400021"
        "0020041A0430043A002004340435043B0430003F002004120441045100200445043E0440043E0448043E",
        "0051000A9156193254760008FF0E" "050003FF0202" "002C002004340021"},
       "UCS2: no fill, the length counts the header's 6 octets"},
  };
  for (const auto& c : cases) {
    // Three parts are allowed and two are needed, so nothing is cut and parts.text must be the
    // full input.
    const auto parts = pdu::EncodeSubmitParts(Record(c.data_code), c.text, 3, c.reference);
    EXPECT_EQ(parts.pdus, c.pdus) << c.note;
    EXPECT_EQ(parts.text, c.text) << c.note;
  }
}

// When the text fits one message, the result must be a single PDU identical to SetSMSText followed
// by EncodePDU. It has no header and TP-UDHI stays clear, so the reference 9 is never written. The
// empty text and "日本" with max_parts 1 are included.
TEST_F(ConcatenationTest, OnePieceIsExactlyWhatEncodePduGives) {
  struct Case {
    int32_t data_code;
    std::string text;
    size_t max_parts;
  } cases[] = {
      {kFormatGsm7, "abc", 5}, {kFormatGsm7, kPangram, 5}, {kFormatGsm7, "", 5},
      {kFormatUcs2, kGreekCyrillic, 5}, {kFormatUcs2, "日本", 1},
  };
  for (const auto& c : cases) {
    PDU alone = Record(c.data_code);
    alone.SetSMSText(c.text);
    alone.EncodePDU();
    const auto parts = pdu::EncodeSubmitParts(Record(c.data_code), c.text, c.max_parts, 9);
    EXPECT_EQ(parts.pdus, std::vector<std::string>{alone.PDUHex()}) << c.text;
  }
  // Pins the single-part bytes for "abc". The decode tests read this same submit back.
  EXPECT_EQ(pdu::EncodeSubmitParts(Record(kFormatGsm7), "abc", 5, 9).pdus,
            std::vector<std::string>{"0011000A9156193254760000FF0361F118"});
  // The one-message cut of a long text, as the sender cut it before.
  PDU cut = Record(kFormatGsm7);
  cut.SetSMSText(kPangram);
  cut.EncodePDU();
  EXPECT_EQ(pdu::EncodeSubmitParts(Record(kFormatGsm7), kPangram + "more", 1, 9).pdus,
            std::vector<std::string>{cut.PDUHex()});
}

// Requesting a status report sets bit 5 (0x20) on top of whatever else is set. A single submit's
// 11 becomes 31, and each part's 51 becomes 71.
TEST_F(ConcatenationTest, StatusReportRequestIsBit5OfEveryFirstOctet) {
  EXPECT_EQ(pdu::EncodeSubmitParts(Record(kFormatGsm7), "abc", 1, 0, true).pdus,
            std::vector<std::string>{"0031000A9156193254760000FF0361F118"});
  const auto parts = pdu::EncodeSubmitParts(Record(kFormatGsm7), A(200), 3, 0, true);
  ASSERT_EQ(parts.pdus.size(), 2u);
  for (const auto& hex : parts.pdus) EXPECT_EQ(hex.substr(0, 4), "0071") << "TP-UDHI and TP-SRR";
}

// The 9-digit number has an odd length, so its last octet is padded with an F semi-octet
// ("...54F6"). The address is the same in every part.
TEST_F(ConcatenationTest, AnOddNumberGetsOneFillerInEveryPart) {
  const PDU record = Record(kFormatGsm7, "659123456");
  const auto parts = pdu::EncodeSubmitParts(record, A(200), 3, 0);
  ASSERT_EQ(parts.pdus.size(), 2u);
  for (const auto& hex : parts.pdus) EXPECT_EQ(hex.substr(0, 20), "005100099156193254F6");
  EXPECT_EQ(record.MSISDN(), "659123456") << "the record is left as it was";
}

// Each part decoded again as the stored submit it is: the parts join back
// into the text, in sequence order, under one reference.
TEST_F(ConcatenationTest, PartsDecodeBackIntoTheText) {
  // Each repeat is 35 characters, and its five extension characters add 5 more, giving 40 septets.
  // Twelve repeats make 480 septets, which need 4 parts of 153. In the UCS2 text each repeat is 19
  // units, counting the emoji as 2. That gives 228 units, which need 4 parts of 67.
  const std::string gsm = Repeat("Long {text} with € and [brackets]. ", 12);  // 2 septets per extra
  const std::string ucs2 = Repeat("Grüße " + kEmoji + " aus Köln. ", 12);
  struct Case {
    int32_t data_code;
    std::string text;
    size_t parts;
  } cases[] = {{kFormatGsm7, gsm, 4}, {kFormatUcs2, ucs2, 4}};
  for (const auto& c : cases) {
    const auto parts = pdu::EncodeSubmitParts(Record(c.data_code), c.text, 10, 0xB7);
    ASSERT_EQ(parts.pdus.size(), c.parts);
    std::string joined;
    for (size_t k = 0; k < parts.pdus.size(); ++k) {
      // Each part must decode as a submit. It must carry reference 0xB7, the total, sequence k +
      // 1, and false for an 8-bit reference. Joining the part texts in order must give back the
      // input.
      PDU in = Pdu();
      in.SetPDU(parts.pdus[k]);
      ASSERT_TRUE(in.DecodePDU()) << in.DecodeError();
      EXPECT_EQ(in.MessageType(), pdu::MessageType::kSubmit);
      const pdu::Concatenation expected{0xB7, static_cast<uint8_t>(c.parts), static_cast<uint8_t>(k + 1), false};
      EXPECT_EQ(in.Concatenation(), expected);
      joined += in.SMSText();
    }
    EXPECT_EQ(joined, c.text);
    EXPECT_EQ(parts.text, c.text);
  }
}

}  // namespace
