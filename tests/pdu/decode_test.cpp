// DecodePDU: an SMS-DELIVER as the modem lists it, into the record.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "country_code_fixture.h"
#include "default_alphabet.h"
#include "pdu/pdu.h"
#include "pdu/time_stamp.h"

namespace {

using DecodeTest = CountryCodeTest;

// The centre's length 06 counts octets, the type octet included, so 5 octets follow, holding 10
// digits. The sender's length 0A instead counts digits, 10 of them. The error cases below rely on
// this difference.
constexpr char kCentre[] = "06915621436587";      // +6512345678
constexpr char kSender[] = "0A915619325476";      // +6591234567, type 145
constexpr char kStamp[] = "50604121436523";       // 2005-Jun-14 12:34:56

// A DELIVER with the usual centre and sender, first octet 04 (44 with a
// user-data header), the given coding and user data (length octet first).
std::string Deliver(const std::string& data_code, const std::string& user_data,
                    const std::string& first_octet = "04", const std::string& sender = kSender) {
  // The fields go in the order centre, first octet, sender, protocol identifier 00, coding, stamp,
  // then user data. A first octet of 44 adds TP-UDHI (0x40), so the user data opens with a header.
  return std::string(kCentre) + first_octet + sender + "00" + data_code + kStamp + user_data;
}

// ok keeps DecodePDU's result next to the record, so a test can check both the outcome and
// DecodeError.
struct Decoded {
  bool ok;
  PDU pdu = Pdu();
};

// Pdu() reads the test's country code at this moment, so a UseCountryCode call made just before
// takes effect.
Decoded Decode(const std::string& hex) {
  Decoded d{false, Pdu()};
  d.pdu.SetPDU(hex);
  d.ok = d.pdu.DecodePDU();
  return d;
}

struct BadCase {
  std::string hex;
  const char* reason;  // start of DecodeError()
};

// The centre's type comes back as the text "&H91", while the sender's comes back as the number 145
// (0x91). After a 7-bit decode, PDUHex holds only the user data, with its length octet removed.
// The swapped stamp digits read as 2005-Jun-14.
TEST_F(DecodeTest, WorkedExampleSevenBit) {
  auto d = Decode("06915621436587040A9156193254760000506041214365230361F118");
  ASSERT_TRUE(d.ok) << d.pdu.DecodeError();
  EXPECT_EQ(d.pdu.SMSCTypeOfAddr(), "&H91");
  EXPECT_EQ(d.pdu.SMSC(), "6512345678");
  EXPECT_EQ(d.pdu.TPHeader(), 4);
  EXPECT_EQ(d.pdu.SenderTypeOfAddr(), 145);
  EXPECT_EQ(d.pdu.MSISDN(), "6591234567");
  EXPECT_EQ(d.pdu.TP_ProtocolID(), 0);
  EXPECT_EQ(d.pdu.TP_DataCode(), 0);
  EXPECT_EQ(d.pdu.TimeStamp(), "2005-Jun-14 12:34:56");
  EXPECT_EQ(d.pdu.SMSText(), "abc");
  EXPECT_EQ(d.pdu.PDUHex(), "61F118");  // the user data without its length
  EXPECT_EQ(d.pdu.DecodeError(), "");
}

// Type 129 (0x81) is a national number: its 8 digits get the country code 65 in front. Here PDUHex
// keeps the length octet, unlike the 7-bit case.
TEST_F(DecodeTest, WorkedExampleUcs2WithNationalSender) {
  auto d = Decode("069156214365870408811932547600085060412143652306006100620063");
  ASSERT_TRUE(d.ok) << d.pdu.DecodeError();
  EXPECT_EQ(d.pdu.SenderTypeOfAddr(), 129);
  EXPECT_EQ(d.pdu.MSISDN(), "6591234567");  // 8 digits: country code in front
  EXPECT_EQ(d.pdu.TP_DataCode(), 8);
  EXPECT_EQ(d.pdu.SMSText(), "abc");
  EXPECT_EQ(d.pdu.PDUHex(), "06006100620063");  // length and data
}

// A deliver has no message reference or validity period, so decoding one leaves the values set
// before it in place.
TEST_F(DecodeTest, UntouchedFieldsKeepTheirValues) {
  PDU pdu = Pdu();
  pdu.SetTPMsgRef(7);
  pdu.SetTP_Validity(3);
  pdu.SetPDU(Deliver("00", "0361F118"));
  ASSERT_TRUE(pdu.DecodePDU());
  EXPECT_EQ(pdu.TPMsgRef(), 7);
  EXPECT_EQ(pdu.TP_Validity(), 3);
}

struct SenderCase {
  const char* address;  // length, type, digits
  const char* country_code;
  const char* msisdn;
  const char* note;
};

// With type 145 the digits are taken as they stand. With type 129, 6 digits stay as they are,
// while 7 get the country code in front, unless no code is stored. With type 208 (0xD0) the
// address is a 7-bit packed name whose length counts semi-octets. Every case also checks that the
// text is still "abc", which proves the length stepped over the address exactly.
TEST_F(DecodeTest, SenderByTypeOfAddress) {
  const SenderCase cases[] = {
      {"0A915619325476", "65", "6591234567", "145: international, + hidden by the getter"},
      {"0B915619325476F8", "65", "65912345678", "11 digits: the filler F is dropped"},
      {"0681214365", "65", "123456", "129, 6 digits: no country code"},
      {"0781214365F7", "65", "651234567", "129, 7 digits: country code in front"},
      {"0781214365F7", "", "1234567", "129, 7 digits, no country code stored"},
      {"02D041", "65", "A", "208: a name of 1 character"},
      {"0DD0D1FA5B6E2FE301", "65", "Quorvex", "208: 7 characters, 13 semi-octets"},
      {"0ED049B7F92D0CBBD7", "65", "InfoBank", "208: 8 characters fill 7 octets exactly"},
      {"10D0D432BB3C7EB77339", "65", "Telecom99", "208: 9 characters, no fill-bit extra"},
      {"14D041E19058341E9149E512", "65", "ABCDEFGHIJK", "208: 11 characters"},
  };
  for (const auto& c : cases) {
    // The fixture's SetUp puts 65 back before each test, so this change lasts only for this test.
    UseCountryCode(c.country_code);
    auto d = Decode(Deliver("00", "0361F118", "04", c.address));
    ASSERT_TRUE(d.ok) << c.note << ": " << d.pdu.DecodeError();
    EXPECT_EQ(d.pdu.MSISDN(), c.msisdn) << c.note;
    EXPECT_EQ(d.pdu.SMSText(), "abc") << c.note << ": the next field is read at its place";
  }
}

struct TextCase {
  const char* data_code;
  const char* user_data;
  const char* text;
  const char* note;
};

template <size_t N>
void ExpectTexts(const TextCase (&cases)[N], const std::string& first_octet = "04") {
  for (const auto& c : cases) {
    auto d = Decode(Deliver(c.data_code, c.user_data, first_octet));
    ASSERT_TRUE(d.ok) << c.user_data << ": " << d.pdu.DecodeError();
    EXPECT_EQ(d.pdu.SMSText(), c.text) << c.user_data << " " << c.note;
  }
}

// The cases pin how the count and the octets combine. Seven octets hold 8 septets: count 7 stops
// at 7 characters, while count 8 turns the spare bits into a trailing @ (septet 0). Data codings
// 04 and F0 still decode as 7-bit. The 128-code row checks the whole default table in one go.
TEST_F(DecodeTest, SevenBitUserData) {
  const TextCase cases[] = {
      {"00", "0361F118", "abc", ""},
      {"00", "0761F1985C369F01", "abcdefg", ""},
      {"00", "0861F1985C369F01", "abcdefg@", "count 8: the spare bits form an 8th septet"},
      {"00", "0861F1985C369FD1", "abcdefgh", ""},
      {"00", "02808000", "@£$", "the count 02 does not shorten the text"},
      {"00", "011F", "É", ""},
      {"00", "00", "", "empty user data"},
      {"00", "0A10C98452B15C30190D", "ΔΦΓΛΩΠΨΣΘΞ", "GSM Greek capitals"},
      {"00", "051B1E7EE303", "[x]", "escape pairs combine"},
      {"00", "141BC586B2416D529BD786B7E96D7C1BE0A60C", "\f^{}\\[~]|€", "whole extension table"},
      {"00", "049BA07803", "Ab ", "escape + unknown code: default letter; lone escape: space"},
      {"00",
       "808080604028180E888462C168381E90886442A9582E988C66C3E9783EA09068442A994EA8946AC56AB95EB0986C46ABD96E"
       "B89C6EC7EBF97EC0A070482C1A8FC8A472C96C3A9FD0A8744AAD5AAFD8AC76CBED7ABFE0B0784C2E9BCFE8B47ACD6EBBDF"
       "F0B87C4EAFDBEFF8BC7ECFEFFBFF",
       kDefaultAlphabet, "codes 0 to 127 in order; the escape before 28 (no extension character) shows Æ"},
      {"04", "0361F118", "abc", "8-bit data decodes the 7-bit way"},
      {"F0", "0361F118", "abc", "bit 3 clear: 7-bit"},
  };
  ExpectTexts(cases);
}

// Each group of 4 hex digits is one UTF-16 unit, and a surrogate pair becomes one UTF-8 character.
// The user data is decoded as far as it goes, not only as far as the length octet says.
TEST_F(DecodeTest, Ucs2UserData) {
  const TextCase cases[] = {
      {"08", "06006100620063", "abc", ""},
      {"18", "06006100620063", "abc", "bit 3 set: UCS2"},
      {"08", "02FFFF", "\uFFFF", "unit from U+8000 up"},
      {"08", "0465E5672C", "日本", ""},
      {"08", "04D83DDE00", "\U0001F600", "surrogate pair joins"},
      {"08", "00", "", "no user data"},
      {"08", "0300610062006", "ab\x06", "a short last group gives the number it spells"},
      {"08", "0100610062", "ab", "data beyond the length decodes too"},
  };
  ExpectTexts(cases);
}

// With TP-UDHI, the first user-data octet gives the header's length, and the header is skipped.
// 7-bit text begins on the next septet boundary. In the first case, 1 + 5 header octets are 48
// bits, plus 1 fill bit makes 7 septets. The count 0C = 12 is those 7 plus 5 for "Hello". In UCS2,
// 0A counts 6 header octets plus 4 text octets.
TEST_F(DecodeTest, UserDataHeaderIsSkipped) {
  const TextCase cases[] = {
      // 6 header octets = 48 bits; 1 fill bit brings the text to septet 7.
      {"00", "0C050003CC0201906536FB0D", "Hello", "7-bit with fill bits"},
      {"08", "0A050003CC020100480069", "Hi", "UCS2"},
      {"00", "07050003CC0201", "", "7-bit header only"},
      {"08", "06050003CC0201", "", "UCS2 header only"},
  };
  ExpectTexts(cases, "44");
  // Without TP-UDHI the same bytes are text.
  auto plain = Decode(Deliver("08", "0A050003CC020100480069", "04"));
  ASSERT_TRUE(plain.ok);
  EXPECT_NE(plain.pdu.SMSText(), "Hi");
}

// part is nullopt when the header holds no valid concatenation element. Otherwise it holds the
// reference, the total, the sequence, and whether the reference was 16-bit.
struct ConcatenationCase {
  const char* data_code;
  const char* user_data;
  const char* text;
  std::optional<pdu::Concatenation> part;
  const char* note;
};

// Header octets and text packed by hand; 7-bit text starts on the septet
// boundary after the header.
TEST_F(DecodeTest, ConcatenationIsReadFromTheHeader) {
  // Element 00 carries an 8-bit reference in 3 octets. Element 08 carries a 16-bit reference in 4.
  // Other elements, such as port element 05, are stepped over by their length. With 7 header
  // octets (56 bits, exactly 8 septets) no fill is needed. With 12 header octets (96 bits), 2 fill
  // bits reach 98, which is 14 septets. An invalid element leaves no concatenation, but the text
  // still decodes.
  const ConcatenationCase cases[] = {
      {"00", "0C050003CC0201906536FB0D", "Hello", pdu::Concatenation{0xCC, 2, 1, false},
       "8-bit reference, 6 header octets, 1 fill bit"},
      {"00", "0D060804ABCD0302C8329BFD06", "Hello", pdu::Concatenation{0xABCD, 3, 2, true},
       "16-bit reference: 7 header octets fill 8 septets exactly, no fill bit"},
      {"08", "0A050003CC020100480069", "Hi", pdu::Concatenation{0xCC, 2, 1, false}, "UCS2, 8-bit"},
      {"08", "0B060804ABCD030300480069", "Hi", pdu::Concatenation{0xABCD, 3, 3, true}, "UCS2, 16-bit"},
      {"00", "130B05040B8423F00003CC020120CB6CF61B", "Hello", pdu::Concatenation{0xCC, 2, 1, false},
       "port element (IEI 05) skipped first; 12 octets, 2 fill bits"},
      {"00", "130B0003CC020105040B8423F020CB6CF61B", "Hello", pdu::Concatenation{0xCC, 2, 1, false},
       "port element after it"},
      {"08", "0F0A0003010201000302030200480069", "Hi", pdu::Concatenation{2, 3, 2, false},
       "two elements: the last counts"},
      {"08", "0A050003CC000100480069", "Hi", std::nullopt, "total 0: element ignored"},
      {"08", "0A050003CC020000480069", "Hi", std::nullopt, "sequence 0: ignored"},
      {"08", "0A050003CC020300480069", "Hi", std::nullopt, "sequence above the total: ignored"},
      {"08", "090400024C0200480069", "Hi", std::nullopt, "element length 2, not 3: ignored"},
      {"08", "090400054C0200480069", "Hi", std::nullopt, "element runs past the header"},
  };
  for (const auto& c : cases) {
    auto d = Decode(Deliver(c.data_code, c.user_data, "44"));
    ASSERT_TRUE(d.ok) << c.note << ": " << d.pdu.DecodeError();
    EXPECT_EQ(d.pdu.SMSText(), c.text) << c.note;
    EXPECT_EQ(d.pdu.Concatenation(), c.part) << c.note;
  }
}

// The concatenation must be cleared on each decode. Otherwise a reused record would still report a
// part number from the previous message.
TEST_F(DecodeTest, ConcatenationIsNotCarriedOverToTheNextMessage) {
  PDU pdu = Pdu();
  pdu.SetPDU(Deliver("08", "0A050003CC020100480069", "44"));
  ASSERT_TRUE(pdu.DecodePDU());
  ASSERT_TRUE(pdu.Concatenation().has_value());
  pdu.SetPDU(Deliver("00", "0361F118"));
  ASSERT_TRUE(pdu.DecodePDU());
  EXPECT_FALSE(pdu.Concatenation().has_value());
}

// The type comes from the low two bits of the first octet: 00 is a deliver, 01 a submit, 10 a
// status report, and 11 is read as a deliver. In a submit, the validity field follows from bits 3
// and 4. It is absent for first octet 01, one octet for 11 and seven octets for 19. A status
// report is checked only for its type.
TEST_F(DecodeTest, MessageTypeComesFromTheFirstOctet) {
  struct TypeCase {
    std::string hex;
    pdu::MessageType type;
    const char* msisdn;
    const char* text;
    const char* note;
  } cases[] = {
      {Deliver("00", "0361F118"), pdu::MessageType::kDeliver, "6591234567", "abc", "04: deliver"},
      {Deliver("00", "0361F118", "07"), pdu::MessageType::kDeliver, "6591234567", "abc",
       "MTI 11 is reserved: read as a deliver"},
      {"0011000A9156193254760000FF0361F118", pdu::MessageType::kSubmit, "6591234567", "abc",
       "what EncodePDU writes, relative validity"},
      {"00" "01" "2A" "0A915619325476" "0000" "0361F118", pdu::MessageType::kSubmit, "6591234567", "abc",
       "no validity period"},
      {"00" "19" "00" "0A915619325476" "0000" "50604121436523" "0361F118", pdu::MessageType::kSubmit,
       "6591234567", "abc", "absolute validity: 7 octets"},
      {"00" "11" "00" "0681214365" "0008" "A7" "06006100620063", pdu::MessageType::kSubmit, "123456", "abc",
       "national destination as it stands, UCS2"},
      {std::string(kCentre) + "06" "2A" "0A915619325476" "50604121436523" "50604121634123" "00",
       pdu::MessageType::kStatusReport, "", "", "status report"},
  };
  for (const auto& c : cases) {
    auto d = Decode(c.hex);
    ASSERT_TRUE(d.ok) << c.note << ": " << d.pdu.DecodeError();
    EXPECT_EQ(d.pdu.MessageType(), c.type) << c.note;
    if (c.type == pdu::MessageType::kStatusReport) continue;
    EXPECT_EQ(d.pdu.MSISDN(), c.msisdn) << c.note;
    EXPECT_EQ(d.pdu.SMSText(), c.text) << c.note;
  }
}

// In a submit, the destination fills MSISDN and its type fills SenderTypeOfAddr. Each failure
// reason below opens with the name of the field that ran out or went wrong.
TEST_F(DecodeTest, SubmitFieldsAndItsFailures) {
  auto d = Decode("00" "11" "2A" "0A915619325476" "3C" "00" "A7" "0361F118");
  ASSERT_TRUE(d.ok) << d.pdu.DecodeError();
  EXPECT_EQ(d.pdu.TPMsgRef(), 0x2A);
  EXPECT_EQ(d.pdu.SenderTypeOfAddr(), 145);
  EXPECT_EQ(d.pdu.TP_ProtocolID(), 0x3C);
  EXPECT_EQ(d.pdu.TP_Validity(), 0xA7);
  EXPECT_EQ(d.pdu.TimeStamp(), "") << "a submit has no time stamp";
  EXPECT_FALSE(d.pdu.TimeStampSeconds().has_value());

  const BadCase cases[] = {
      {"0011", "message reference: the PDU ends"},
      {"00112A0A9156", "destination address: needs 10 characters"},
      {"00192A0A9156193254760000506041", "validity period: needs 14 characters"},
      {"00112A0A9156193254760000A7", "user-data length: the PDU ends"},
      {"00112A0A9156193254760000A70861F118", "user data: the length says 8 septets"},
  };
  for (const auto& c : cases) {
    auto bad = Decode(c.hex);
    EXPECT_FALSE(bad.ok) << c.hex;
    // rfind(reason, 0) == 0 checks only that DecodeError starts with reason, so the rest of the
    // message may vary.
    EXPECT_EQ(bad.pdu.DecodeError().rfind(c.reason, 0), 0u)
        << c.hex << "\n  got:    " << bad.pdu.DecodeError() << "\n  wanted: " << c.reason;
  }
}

// The zone is subtracted to give UTC: +32 quarters is 8 hours, so 12:34:56 local time is 04:34:56
// UTC. In the first case the zone is -12 quarters, or -3 hours, so 12:34:56 becomes 15:34:56 UTC.
// That is 39600 seconds, 11 hours, after 1118723696. An invalid month, an invalid hour, a wrong
// length or a non-digit gives nullopt.
TEST_F(DecodeTest, TimeStampInSecondsTakesTheZoneOff) {
  auto d = Decode(Deliver("00", "0361F118"));  // 2005-06-14 12:34:56, zone +32 quarters
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pdu.TimeStampSeconds(), 1118723696) << "04:34:56 UTC";

  struct SecondsCase {
    const char* digits;  // swapped: YYMMDDhhmmsszz
    std::optional<int64_t> seconds;
    const char* note;
  } cases[] = {
      {"05061412345692", 1118763296, "zone digit 9: sign bit and 1, so -12 quarters"},
      {"24022923595900", 1709251199, "leap day, zone 0"},
      {"050A1412345623", 1129272596, "hex month; +23 quarters (5:45)"},
      {"05131412345600", std::nullopt, "month 13"},
      {"05061425345600", std::nullopt, "hour 25"},
      {"0506141234560", std::nullopt, "13 digits"},
      {"0506141234560A", std::nullopt, "zone units not a digit"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdu::TimeStampSeconds(c.digits), c.seconds) << c.note;
}

// A centre length of 00 means there is no centre. SMSC must then become empty rather than keep the
// number from the previous decode.
TEST_F(DecodeTest, NoCentreAddressDecodesWithEmptySmsc) {
  PDU pdu = Pdu();  // reused from a message that had a centre
  pdu.SetPDU(Deliver("00", "0361F118"));
  ASSERT_TRUE(pdu.DecodePDU());
  ASSERT_EQ(pdu.SMSC(), "6512345678");

  pdu.SetPDU(std::string("00") + "04" + kSender + "0000" + kStamp + "0361F118");
  ASSERT_TRUE(pdu.DecodePDU()) << pdu.DecodeError();
  EXPECT_EQ(pdu.SMSC(), "");
  EXPECT_EQ(pdu.MSISDN(), "6591234567");
  EXPECT_EQ(pdu.SMSText(), "abc");
}

// The month is matched on its two characters exactly: 0A–0C and 10–12 both give Oct–Dec. 13 and a
// lower-case 0a match no month, so that part is dropped, leaving year-day. The year is 20 followed
// by YY, so 99 gives 2099.
TEST_F(DecodeTest, TimeStampMonths) {
  struct StampCase {
    const char* swapped;
    const char* text;
  } cases[] = {
      {"05061412345632", "2005-Jun-14 12:34:56"},
      {"99010100000000", "2099-Jan-01 00:00:00"},
      {"050A1412345600", "2005-Oct-14 12:34:56"},   // hex month
      {"050B1412345600", "2005-Nov-14 12:34:56"},
      {"050C1412345600", "2005-Dec-14 12:34:56"},
      {"05101412345600", "2005-Oct-14 12:34:56"},
      {"05121412345600", "2005-Dec-14 12:34:56"},
      {"05130412345600", "2005-04 12:34:56"},       // no such month: no month text
      {"050a1412345600", "2005-14 12:34:56"},       // compared exactly
  };
  for (const auto& c : cases) {
    std::string stamp = c.swapped;
    // The PDU stores each pair of semi-octets in reverse order, so the readable case text is
    // swapped before it goes in.
    for (size_t i = 0; i + 1 < stamp.size(); i += 2) std::swap(stamp[i], stamp[i + 1]);
    PDU pdu = Pdu();
    pdu.SetPDU(std::string(kCentre) + "04" + kSender + "0000" + stamp + "00");
    ASSERT_TRUE(pdu.DecodePDU()) << pdu.DecodeError();
    EXPECT_EQ(pdu.TimeStamp(), c.text) << c.swapped;
  }
}

// Each extension character takes two septets, so "a" + c + "b" makes 4. Reusing the submit's user
// data inside a deliver checks that encoding and decoding agree on every pair.
TEST_F(DecodeTest, ExtensionCharactersSurviveARoundTrip) {
  for (const char* c : {"\f", "^", "{", "}", "\\", "[", "~", "]", "|", "€"}) {
    const std::string text = std::string("a") + c + "b";
    PDU out = Pdu();
    out.SetMSISDN("91234567");
    out.SetSMSText(text);
    out.EncodePDU();
    const std::string user_data = out.PDUHex().substr(26);
    EXPECT_EQ(user_data.substr(0, 2), "04") << c << ": 4 septets";
    auto in = Decode(Deliver("00", user_data));
    ASSERT_TRUE(in.ok) << in.pdu.DecodeError();
    EXPECT_EQ(in.pdu.SMSText(), text);
  }
}

// A reason names the field and what went wrong. It may give the 1-based character position, the
// characters needed against those left, or the length claimed against what the PDU holds. For
// example, A0 claims 160 septets, but 278 zeros are 139 octets, and 139 × 8 / 7 gives 158 whole
// septets. In the header case, FF plus its own length octet makes 256 octets. In the 12-septet
// case, 9 octets hold only 10 septets.
TEST_F(DecodeTest, MalformedInputFailsWithItsReason) {
  const std::string head = std::string(kCentre) + "04" + kSender + "0000" + kStamp;
  const std::string ucs2 = std::string(kCentre) + "04" + kSender + "0008" + kStamp;
  const std::string udh = std::string(kCentre) + "44" + kSender;
  const BadCase cases[] = {
      {"", "centre-information length: the PDU ends at character 1"},
      {"0", "centre-information length: the PDU ends"},
      {"Z6", "centre-information length: 'Z' at character 1 is not a hex digit"},
      {"07", "centre type of address: needs 2 characters"},
      {"07ZZ5621436587", "centre type of address: 'ZZ' is not hex"},
      {"0791562143", "centre address: needs 12 characters at character 5, the PDU has 6 left"},
      {"FF91", "centre address: needs 508 characters"},
      {std::string(kCentre), "first octet: the PDU ends at character 15"},
      {std::string(kCentre) + "04", "sender address length"},
      {std::string(kCentre) + "04FF91", "sender address: needs 256 characters"},
      {std::string(kCentre) + "040AG1", "sender type of address: 'G' at character 19"},
      {std::string(kCentre) + "0402D0ZZ", "sender name: 'ZZ' is not hex"},
      {std::string(kCentre) + "04" + kSender, "protocol identifier"},
      {std::string(kCentre) + "04" + kSender + "00", "data coding scheme"},
      {std::string(kCentre) + "04" + kSender + "0000506041", "time stamp: needs 14 characters"},
      {head, "user-data length: the PDU ends"},
      {head + "03", "user data: the length says 3 septets, but the PDU ends"},
      {head + "0861F118", "user data: the length says 8 septets, the PDU holds 3"},
      {head + "A0" + std::string(278, '0'), "user data: the length says 160 septets, the PDU holds 158"},
      {ucs2 + "FF0061", "user data: the length says 255 octets, the PDU holds 2"},
      {ucs2 + "0600610062006", "user data: the length says 6 octets, the PDU holds 5"},
      {ucs2 + "ZZ0061", "user-data length: 'ZZ' is not hex"},
      {head + "0361F1X8", "user data: 'X' at character"},
      {head + "0361F11", "user data: odd number of hex digits"},
      {head + "03 61F118", "user data: ' ' at character"},
      {ucs2, "user-data length: needs 2 characters"},
      {ucs2 + "040061ZZ62", "user data: 'Z' at character"},
      // TP-UDHI set, header length past the end of the data
      {udh + "0000" + kStamp + "03FF0000", "user-data header: its 256 octets run past the 3"},
      {udh + "0008" + kStamp + "0405000300", "user-data header: needs 10 characters"},
      {udh + "0008" + kStamp + "04", "user-data header length: the PDU ends"},
      // 12 septets said: 7 of header and fill, 5 of text; 9 octets hold 3 of text
      {udh + "0000" + kStamp + "0C050003CC0201906536", "user data: the length says 12 septets, the PDU holds 10"},
      {udh + "0008" + kStamp + "0A050003CC02010048", "user data: the length says 10 octets, the PDU holds 8"},
  };
  for (const auto& c : cases) {
    auto d = Decode(c.hex);
    EXPECT_FALSE(d.ok) << c.hex;
    EXPECT_EQ(d.pdu.DecodeError().rfind(c.reason, 0), 0u)
        << c.hex << "\n  got:    " << d.pdu.DecodeError() << "\n  wanted: " << c.reason;
  }
}

// A failed decode keeps the fields read before the failure, here the centre. PDUHex is left
// holding the unread rest, starting at the field that failed.
TEST_F(DecodeTest, FailureKeepsWhatWasLeftAndASuccessClearsTheReason) {
  PDU pdu = Pdu();
  pdu.SetPDU(std::string(kCentre) + "04" + "0AZZ5619325476");
  EXPECT_FALSE(pdu.DecodePDU());
  EXPECT_EQ(pdu.SMSC(), "6512345678");  // the steps before the failure count
  EXPECT_EQ(pdu.PDUHex(), "ZZ5619325476");
  EXPECT_FALSE(pdu.DecodeError().empty());

  pdu.SetPDU(Deliver("00", "0361F118"));
  EXPECT_TRUE(pdu.DecodePDU());
  EXPECT_EQ(pdu.DecodeError(), "");
}

// Hex digits are read in either case here, unlike the exact match on the month in TimeStamp.
TEST_F(DecodeTest, LowerCaseHexReads) {
  auto d = Decode("06915621436587040a9156193254760000506041214365230361f118");
  ASSERT_TRUE(d.ok) << d.pdu.DecodeError();
  EXPECT_EQ(d.pdu.SMSText(), "abc");
}

}  // namespace
