// EncodePDU: SMS-SUBMIT hex from the number and text of the record.
#include <gtest/gtest.h>

#include <string>

#include "country_code_fixture.h"
#include "default_alphabet.h"
#include "pdu/pdu.h"

namespace {

using EncodeTest = CountryCodeTest;

// The 26 characters before the user-data length for the number 6591234567.
std::string UserDataOf(const std::string& pdu) { return pdu.substr(26); }

// Builds each message on a fresh record from the fixture, so no field left by an earlier case can
// reach the next PDU; the hex is read only after EncodePDU has run.
std::string Encode(const std::string& number, int32_t data_code, const std::string& text) {
  PDU pdu = Pdu();
  pdu.SetMSISDN(number);
  pdu.SetTP_DataCode(data_code);
  pdu.SetSMSText(text);
  pdu.EncodePDU();
  return pdu.PDUHex();
}

// A new record starts with first octet 0x11, recipient type 145 (0x91, the international type) and
// validity 0xFF, and every string is empty, the hex included, until something is encoded.
TEST_F(EncodeTest, NewRecordHoldsTheDefaults) {
  PDU pdu = Pdu();
  EXPECT_EQ(pdu.TPHeader(), 0x11);
  EXPECT_EQ(pdu.SMSCTypeOfAddr(), "0");
  EXPECT_EQ(pdu.SenderTypeOfAddr(), 145);
  EXPECT_EQ(pdu.TPMsgRef(), 0);
  EXPECT_EQ(pdu.TP_ProtocolID(), 0);
  EXPECT_EQ(pdu.TP_DataCode(), 0);
  EXPECT_EQ(pdu.TP_Validity(), 0xFF);
  EXPECT_EQ(pdu.MSISDN(), "");
  EXPECT_EQ(pdu.SMSText(), "");
  EXPECT_EQ(pdu.PDUHex(), "");
  EXPECT_EQ(pdu.SMSC(), "");
  EXPECT_EQ(pdu.TimeStamp(), "");
}

struct NumberCase {
  const char* given;
  const char* country_code;
  const char* stored;
};

TEST_F(EncodeTest, NumberIsTrimmedAndCompletedWithTheStoredCountryCode) {
  // The cases pin the rule: spaces are trimmed, a leading 0 is dropped and the country code put in
  // front, a number of 8 characters or fewer also gets the code, and a longer one without a 0 is
  // kept; so "091234567" loses its 0 and becomes 65 plus 91234567.
  const NumberCase cases[] = {
      {"91234567", "65", "6591234567"},
      {"0912345678", "65", "65912345678"},      // national: the 0 makes way
      {"6591234567", "65", "6591234567"},       // already international
      {"1234", "65", "651234"},
      {" 0912345678 ", "65", "65912345678"},
      {"091234567", "65", "6591234567"},        // 9 characters count as long
      {"12345678", "65", "6512345678"},         // 8 characters count as local
      {"", "65", "65"},
      {"0912345678", "", "912345678"},          // no country code: the 0 still goes
      {"91234567", "", "91234567"},
      {"+6591234567", "65", "6591234567"},      // the getter hides the +
  };
  for (const auto& c : cases) {
    UseCountryCode(c.country_code);
    // The record is made after UseCountryCode so that it starts from this case's code.
    PDU pdu = Pdu();
    pdu.SetMSISDN(c.given);
    EXPECT_EQ(pdu.MSISDN(), c.stored) << "'" << c.given << "' with '" << c.country_code << "'";
  }
}

TEST_F(EncodeTest, CountryCodeIsTakenAtEverySet) {
  PDU pdu = Pdu();
  pdu.SetMSISDN("91234567");
  EXPECT_EQ(pdu.MSISDN(), "6591234567");
  // The code is read when SetMSISDN runs, so the number has to be set again after SetCountryCode
  // to pick up 44.
  pdu.SetCountryCode("44");
  pdu.SetMSISDN("91234567");
  EXPECT_EQ(pdu.MSISDN(), "4491234567");
}

struct PduCase {
  const char* number;
  int32_t data_code;
  const char* text;
  const char* pdu;
  const char* note;
};

TEST_F(EncodeTest, WholePdusDigitForDigit) {
  // Tracing the first case: 00 centre type, 11 first octet, 00 message reference, 0A for ten
  // digits, 91 international, 5619325476 as 6591234567 with each digit pair swapped, 00 protocol,
  // 00 data code, FF validity, 03 septets, then the packed text; an odd digit count gets an F in
  // its last pair but keeps its true length, 09 or 0B.
  const PduCase cases[] = {
      {"91234567", 0, "abc", "0011000A9156193254760000FF0361F118", "worked example, 7-bit"},
      {"91234567", 8, "abc", "0011000A9156193254760008FF06006100620063", "worked example, UCS2"},
      {"659123456", 0, "abc", "001100099156193254F60000FF0361F118", "odd length: F filler, length 09"},
      {"0912345678", 0, "a", "0011000B915619325476F80000FF0161", "11 digits: F filler, length 0B"},
      {"+6591234567", 0, "abc", "0011000A9156193254760000FF0361F118", "a + is not an address digit"},
      {"91234567", 0, "", "0011000A9156193254760000FF00", "empty 7-bit text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.number, c.data_code, c.text), c.pdu) << c.note;
  }
}

TEST_F(EncodeTest, OddNumberKeepsItsFillerAfterEncoding) {
  PDU pdu = Pdu();
  pdu.SetMSISDN("659123456");
  pdu.EncodePDU();
  // After encoding, the stored number carries the F filler that made its digit count even.
  EXPECT_EQ(pdu.MSISDN(), "659123456F");
  // Set again before the next message, as the sender does: one filler only.
  pdu.SetMSISDN("659123456");
  pdu.SetSMSText("abc");
  pdu.EncodePDU();
  EXPECT_EQ(pdu.PDUHex(), "001100099156193254F60000FF0361F118");
}

TEST_F(EncodeTest, EveryHeaderFieldLandsInItsPlace) {
  PDU pdu = Pdu();
  pdu.SetMSISDN("91234567");
  pdu.SetSMSCTypeOfAddr("7");
  pdu.SetTPHeader(0x31);
  pdu.SetTPMsgRef(0xAB);
  pdu.SetSenderTypeOfAddr(129);
  pdu.SetTP_ProtocolID(0x3C);
  pdu.SetTP_DataCode(8);
  pdu.SetTP_Validity(0xA7);
  pdu.SetSMSText("a");
  pdu.EncodePDU();
  // The hex follows the PDU's order, not the order of the calls: 07 centre type, 31, AB, 0A
  // length, 81 for type 129, the digits, 3C, 08, A7, then 02 octets of UCS2 for "a".
  EXPECT_EQ(pdu.PDUHex(), "0731AB0A8156193254763C08A7020061");
}

struct UserDataCase {
  const char* text;
  const char* user_data;  // length octet and data
  const char* note;
};

TEST_F(EncodeTest, SevenBitPackingCountsSeptets) {
  const std::string pangram =
      "How razorback-jumping frogs can level six piqued gymnasts! How razorback-jumping frogs "
      "can level six piqued gymnasts! How razorback-jumping frogs can level six ";
  // 160 is the septet limit of one message, so the last case fills the length octet to A0 and the
  // packed data to 140 octets, 160 times 7 bits over 8.
  ASSERT_EQ(pangram.size(), 160u);
  const UserDataCase cases[] = {
      {"a", "0161", "1 character, 1 octet"},
      {"abcdefg", "0761F1985C369F01", "7 characters, 7 octets, 1 spare bit"},
      {"abcdefgh", "0861F1985C369FD1", "8 characters, still 7 octets"},
      {"@£$", "03808000", "GSM codes 0, 1, 2"},
      {"É", "011F", ""},
      {"Δ", "0110", "Greek capital, GSM 16"},
      {"ΔΦΓΛΩΠΨΣΘΞ", "0A10C98452B15C30190D", "all the Greek capitals"},
      {"[x]", "051B1E7EE303", "extension pairs: escape 27, then 60 / 62"},
      {"\f^{}\\[~]|€", "141BC586B2416D529BD786B7E96D7C1BE0A60C",
       "the whole extension table: 10 characters, 20 septets"},
      {"á", "013F", "no septet: sent as ?, never as a different letter"},
      {kDefaultAlphabet,
       "7F8080604028180E888462C168381E90886442A9582E988C86D3F17C4021D18854329D5029D58AD572BD6031D98C56B3"
       "DD7039DD8ED7F3FD8041E19058341E9149E592D9743EA151E9945AB55EB159ED96DBF57EC161F1985C369FD169F59ADD"
       "76BFE171F99C5EB7DFF179FD9EDFF7FF01",
       "the default alphabet in code order: codes 0 to 127 but the escape"},
      {pangram.c_str(),
       "A0C8F71D240FEBDF727178BC6EA9EB6D78DA7D0699E5EFF31C340EBB41ECB2BDCC06CDD378103C1DAF97C9A073"
       "BEED0ECFE9F31008F9BE83E461FD5B2E0E8FD72D75BD0D4FBBCF20B3FC7D9E83C66137885DB697D9A0791A0F82"
       "A7E3F5321974CEB7DDE1397D1E0221DF77903CAC7FCBC5E1F1BAA5AEB7E169F7196496BFCF73D038EC06B1CBF6"
       "321B344FE341",
       "160 characters, 140 octets"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserDataOf(Encode("91234567", 0, c.text)), c.user_data) << c.text << " " << c.note;
  }
}

TEST_F(EncodeTest, Ucs2WritesUtf16UnitsBigEndian) {
  // In UCS2 the length octet counts bytes, two per UTF-16 unit: U+1F600 becomes the surrogate pair
  // D83D DE00, so its length is 04.
  const UserDataCase cases[] = {
      {"abc", "06006100620063", ""},
      {"é", "0200E9", ""},
      {"日本", "0465E5672C", ""},
      {"\uFFFF", "02FFFF", "a unit from U+8000 up stays 16 bits"},
      {"\U0001F600", "04D83DDE00", "beyond U+FFFF: two surrogate units"},
      {"", "00", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserDataOf(Encode("91234567", 8, c.text)), c.user_data) << c.text << " " << c.note;
  }
  // Any data code but 0 means UCS2.
  EXPECT_EQ(UserDataOf(Encode("91234567", 24, "a")), "020061");
}

}  // namespace
