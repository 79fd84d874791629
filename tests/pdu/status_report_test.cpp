// SMS-STATUS-REPORT through DecodePDU, and its status in words. The PDUs are
// laid out by hand: centre, first octet 06 (TP-MTI 10, no more messages),
// TP-MR, TP-RA, TP-SCTS, TP-DT, TP-ST, then TP-PI and what it announces.
#include "pdu/status_report.h"

#include <gtest/gtest.h>

#include <string>

#include "country_code_fixture.h"
#include "pdu/pdu.h"

namespace {

using StatusReportTest = CountryCodeTest;  // a stored country code must not reach the recipient

// Centre address: 06 octets follow, type 91, then digits swapped in pairs, which SMSC() returns as
// 6512345678 with no + added.
constexpr char kCentre[] = "06915621436587";
constexpr char kInternational[] = "0A915619325476";  // +6591234567
// Time stamps are seven octets with each pair swapped: 50 60 41 21 43 65 read as year 05, month
// 06, day 14, 12:34:56, and the last octet is the zone.
constexpr char kServiceCentreTime[] = "50604121436523";  // 2005-Jun-14 12:34:56
constexpr char kDischargeTime[] = "50604121634123";      // 2005-Jun-14 12:36:14

// Lays the fields out in report order with message reference 2A fixed; rest carries TP-PI and
// whatever follows it, and first_octet lets a case set TP-UDHI.
std::string Report(const std::string& recipient, const std::string& status, const std::string& rest = "",
                   const std::string& first_octet = "06") {
  return std::string(kCentre) + first_octet + "2A" + recipient + kServiceCentreTime + kDischargeTime +
         status + rest;
}

struct Decoded {
  bool ok;
  PDU pdu = Pdu();
};

// SetPDU only stores the hex; DecodePDU does the reading, its result is kept in ok, and
// DecodeError explains a false.
Decoded Decode(const std::string& hex) {
  Decoded d;
  d.pdu.SetPDU(hex);
  d.ok = d.pdu.DecodePDU();
  return d;
}

TEST_F(StatusReportTest, FieldsOfAReport) {
  auto d = Decode(Report(kInternational, "00"));
  ASSERT_TRUE(d.ok) << d.pdu.DecodeError();
  ASSERT_EQ(d.pdu.MessageType(), pdu::MessageType::kStatusReport);
  const pdu::StatusReport& r = d.pdu.Report();
  EXPECT_EQ(r.message_reference, 0x2A);
  EXPECT_EQ(r.recipient.type, 0x91);
  EXPECT_EQ(r.recipient.value, "+6591234567");
  EXPECT_EQ(r.service_centre_time, "2005-Jun-14 12:34:56");
  EXPECT_EQ(r.discharge_time, "2005-Jun-14 12:36:14");
  EXPECT_EQ(r.status, 0x00);
  EXPECT_FALSE(r.protocol_id.has_value());
  EXPECT_EQ(d.pdu.SMSC(), "6512345678");
  EXPECT_EQ(d.pdu.PDUHex(), "") << "read to the end";
}

struct RecipientCase {
  const char* address;  // length, type, value
  const char* value;
  const char* note;
};

TEST_F(StatusReportTest, RecipientAsTheNetworkCarriesIt) {
  // Numeric lengths count digits: 0A is ten, 0B eleven with an F filler to drop. Type 91 gets a +
  // in front, 81 is taken as it stands, and D0 marks packed 7-bit text whose length counts
  // semi-octets, so 0D means seven octets.
  const RecipientCase cases[] = {
      {kInternational, "+6591234567", "international"},
      {"0B915619325476F8", "+65912345678", "odd length: filler dropped"},
      {"0A811032547698", "0123456789", "national: as it stands, no country code added"},
      {"0681214365", "123456", "national, short"},
      {"0DD0D1FA5B6E2FE301", "Quorvex", "alphanumeric, 13 semi-octets"},
      {"14D041E19058341E9149E512", "ABCDEFGHIJK", "alphanumeric, 11 characters"},
  };
  for (const auto& c : cases) {
    auto d = Decode(Report(c.address, "00"));
    ASSERT_TRUE(d.ok) << c.note << ": " << d.pdu.DecodeError();
    EXPECT_EQ(d.pdu.Report().recipient.value, c.value) << c.note;
    // Checking the discharge time shows the address consumed exactly its octets, half its length
    // rounded up.
    EXPECT_EQ(d.pdu.Report().discharge_time, "2005-Jun-14 12:36:14") << c.note << ": next fields in place";
  }
}

struct OptionalCase {
  std::string rest;  // after TP-ST
  std::string first_octet;
  std::optional<uint8_t> protocol_id;
  std::optional<uint8_t> data_coding;
  const char* text;
  const char* note;
};

TEST_F(StatusReportTest, ParameterIndicatorAndWhatFollows) {
  // The cases pin the indicator bits: 01 protocol identifier, 02 data coding, 04 user data, 80 one
  // more indicator octet to skip; an absent coding means 7-bit text. With first octet 46 TP-UDHI
  // is set, so of the 0A user-data bytes the first six, header length 05 and five header bytes,
  // are skipped and 0048 0069 give "Hi".
  const OptionalCase cases[] = {
      {"", "06", std::nullopt, std::nullopt, "", "no TP-PI"},
      {"00", "06", std::nullopt, std::nullopt, "", "TP-PI announcing nothing"},
      {"03" "7F" "00", "06", 0x7F, 0x00, "", "protocol identifier and coding"},
      {"07" "00" "00" "0361F118", "06", 0x00, 0x00, "abc", "all three, 7-bit text"},
      {"04" "0361F118", "06", std::nullopt, std::nullopt, "abc", "user data without coding: 7-bit"},
      {"06" "08" "06006100620063", "06", std::nullopt, 0x08, "abc", "UCS2 text"},
      {"84" "00" "0361F118", "06", std::nullopt, std::nullopt, "abc",
       "extension bit: a second indicator octet is passed over"},
      {"78", "06", std::nullopt, std::nullopt, "", "reserved bits 3-6 ignored"},
      {"06" "08" "0A050003CC020100480069", "46", std::nullopt, 0x08, "Hi", "TP-UDHI: header skipped"},
  };
  for (const auto& c : cases) {
    auto d = Decode(Report(kInternational, "46", c.rest, c.first_octet));
    ASSERT_TRUE(d.ok) << c.note << ": " << d.pdu.DecodeError();
    const pdu::StatusReport& r = d.pdu.Report();
    EXPECT_EQ(r.status, 0x46) << c.note;
    EXPECT_EQ(r.protocol_id, c.protocol_id) << c.note;
    EXPECT_EQ(r.data_coding, c.data_coding) << c.note;
    EXPECT_EQ(r.text, c.text) << c.note;
  }
}

struct BadCase {
  std::string hex;
  const char* reason;  // start of DecodeError()
};

TEST_F(StatusReportTest, MissingOrBrokenFieldsFailWithTheirReason) {
  const std::string head = std::string(kCentre) + "06";
  // Each case ends or breaks the PDU at one field so the reason names it. FF is 255 semi-octets,
  // 128 octets, hence 256 characters; a lone 0 is half an octet; 80 asks for a second indicator
  // octet that is missing; a length of 5 septets needs 35 bits, 5 octets, where only 3 remain.
  const BadCase cases[] = {
      {head, "message reference: the PDU ends"},
      {head + "2A", "recipient address length: the PDU ends"},
      {head + "2AFF91", "recipient address: needs 256 characters"},
      {head + "2A02D0ZZ", "recipient name: 'ZZ' is not hex"},
      {head + "2A" + kInternational + "506041", "service-centre time stamp: needs 14 characters"},
      {head + "2A" + kInternational + kServiceCentreTime, "discharge time: needs 14 characters"},
      {head + "2A" + kInternational + kServiceCentreTime + kDischargeTime, "status: the PDU ends"},
      {Report(kInternational, "G0"), "status: 'G' at character"},
      {Report(kInternational, "00", "0"), "parameter indicator: the PDU ends"},
      {Report(kInternational, "00", "80"), "parameter indicator: the PDU ends"},
      {Report(kInternational, "00", "01"), "protocol identifier: the PDU ends"},
      {Report(kInternational, "00", "02"), "data coding scheme: the PDU ends"},
      {Report(kInternational, "00", "04"), "user-data length: the PDU ends"},
      {Report(kInternational, "00", "040561F118"), "user data: the length says 5 septets, the PDU holds 3"},
  };
  for (const auto& c : cases) {
    auto d = Decode(c.hex);
    EXPECT_FALSE(d.ok) << c.hex;
    // rfind from position 0 can match only at the start, so this checks that the error begins with
    // the reason while allowing more text after it.
    EXPECT_EQ(d.pdu.DecodeError().rfind(c.reason, 0), 0u)
        << c.hex << "\n  got:    " << d.pdu.DecodeError() << "\n  wanted: " << c.reason;
  }
}

struct StatusCase {
  uint8_t status;
  const char* class_name;
  const char* reason;
  const char* note;
};

TEST(StatusInWords, ClassAndReasonOfEachRange) {
  // Ranges: 0x00 to 0x1F delivered, 0x20 to 0x3F pending, 0x40 to 0x7F failed, the 0x60 part being
  // temporary errors the centre gave up on, and any code with bit 7 set failed; a code with no
  // reason of its own gets its range's general one.
  const StatusCase cases[] = {
      {0x00, "Delivered", "received by the recipient", ""},
      {0x01, "Delivered", "forwarded, delivery not confirmed", ""},
      {0x02, "Delivered", "replaced", ""},
      {0x03, "Delivered", "delivered", "reserved code: the range's reason"},
      {0x1F, "Delivered", "delivered", "last code of the range, centre-specific"},
      {0x20, "Pending", "congestion", "first pending code"},
      {0x21, "Pending", "recipient busy", ""},
      {0x30, "Pending", "temporary error, still trying", "centre-specific"},
      {0x3F, "Pending", "temporary error, still trying", "last pending code"},
      {0x40, "Failed", "remote procedure error", "first failed code"},
      {0x41, "Failed", "incompatible destination", ""},
      {0x46, "Failed", "validity period expired", ""},
      {0x49, "Failed", "message does not exist", ""},
      {0x4A, "Failed", "permanent error", "reserved within the permanent errors"},
      {0x60, "Failed", "congestion, no more attempts", "temporary error the centre gave up on"},
      {0x7F, "Failed", "temporary error, no more attempts", ""},
      {0x80, "Failed", "reserved status, taken as service rejected", "bit 7 set"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdu::StatusClassName(pdu::ClassOfStatus(c.status)), c.class_name) << int(c.status) << c.note;
    EXPECT_EQ(pdu::StatusReason(c.status), c.reason) << int(c.status) << " " << c.note;
  }
}

}  // namespace
