/*
 * Decodes an SMS-STATUS-REPORT from a hex cursor and puts its status code into classes and words.
 * DecodeStatusReport resets the report, reads the fixed fields in order, and hands anything left
 * to ReadOptionalPart. ReadOptionalPart reads the parameter indicator, skips its extension octets,
 * then reads the protocol identifier, data coding and user data that the first indicator
 * announces. ReadTime turns each time stamp's semi-octets into display text. StatusReason looks a
 * code up in kReasons and falls back to a reason for its range.
 */
#include "pdu/status_report.h"

#include "pdu/hex.h"
#include "pdu/time_stamp.h"
#include "pdu/tpdu_fields.h"
#include "pdu/user_data.h"

namespace pdu {

namespace {

using pdu::kTimeStampDigits;
using pdu::kUcs2Bit;
using pdu::kUserDataHeader;


// TP-PI (9.2.3.27): bits 3-6 are reserved and ignored; bit 7 announces
// another indicator octet.
constexpr uint8_t kProtocolIdPresent = 0x01;
constexpr uint8_t kDataCodingPresent = 0x02;
constexpr uint8_t kUserDataPresent = 0x04;
constexpr uint8_t kExtension = 0x80;

// One row of the reason table: a status code and its words, which view string literals that last
// for the whole program.
struct Reason {
  uint8_t status;
  std::string_view words;
};

// The codes the table of 9.2.3.15 names; "recipient" stands for its SME.
constexpr Reason kReasons[] = {
    {0x00, "received by the recipient"},
    {0x01, "forwarded, delivery not confirmed"},
    {0x02, "replaced"},
    {0x20, "congestion"},
    {0x21, "recipient busy"},
    {0x22, "no response from the recipient"},
    {0x23, "service rejected"},
    {0x24, "quality of service not available"},
    {0x25, "error in the recipient"},
    {0x40, "remote procedure error"},
    {0x41, "incompatible destination"},
    {0x42, "connection rejected by the recipient"},
    {0x43, "not obtainable"},
    {0x44, "quality of service not available"},
    {0x45, "no interworking available"},
    {0x46, "validity period expired"},
    {0x47, "deleted by the sender"},
    {0x48, "deleted by the service centre"},
    {0x49, "message does not exist"},
    {0x60, "congestion, no more attempts"},
    {0x61, "recipient busy, no more attempts"},
    {0x62, "no response from the recipient, no more attempts"},
    {0x63, "service rejected, no more attempts"},
    {0x64, "quality of service not available, no more attempts"},
    {0x65, "error in the recipient, no more attempts"},
};

// Swaps each semi-octet pair into reading order before formatting; the digits are not checked, so
// bad ones pass through as text.
bool ReadTime(HexCursor& in, std::string_view field, std::string& out) {
  std::string_view stamp;
  if (!in.Take(field, kTimeStampDigits, stamp)) return false;
  out = FormatTimeStamp(SwapSemiOctets(stamp));
  return true;
}

// TP-PI and the parameters it announces (9.2.2.3: all optional).
bool ReadOptionalPart(HexCursor& in, uint8_t first_octet, StatusReport& out) {
  // Only the first indicator's bits count. Each further indicator octet, announced by bit 7 of the
  // octet before it, is read and dropped so that the cursor ends up after it.
  uint8_t indicator;
  if (!in.Octet("parameter indicator", indicator)) return false;
  for (uint8_t more = indicator; more & kExtension;) {
    if (!in.Octet("parameter indicator", more)) return false;
  }
  uint8_t value;
  if (indicator & kProtocolIdPresent) {
    if (!in.Octet("protocol identifier", value)) return false;
    out.protocol_id = value;
  }
  if (indicator & kDataCodingPresent) {
    if (!in.Octet("data coding scheme", value)) return false;
    out.data_coding = value;
  }
  if (indicator & kUserDataPresent) {
    // Without TP-DCS the data is in the 7-bit default alphabet (9.2.3.27).
    const bool ucs2 = (out.data_coding.value_or(0) & kUcs2Bit) != 0;
    UserData data;
    // Whether a header is present comes from the report's first octet, which the caller passes in;
    // the indicator carries no such bit.
    if (!DecodeUserData(in, ucs2, (first_octet & kUserDataHeader) != 0, data)) return false;
    out.text = std::move(data.text);
  }
  return true;
}

}  // namespace

// Only the range decides. Example: 0x46 is at least 0x40 and gives kFailed, and any code from 0x80
// up falls through to kFailed too.
StatusClass ClassOfStatus(uint8_t status) {
  if (status < 0x20) return StatusClass::kDelivered;
  if (status < 0x40) return StatusClass::kPending;
  return StatusClass::kFailed;
}

// kFailed breaks to the shared return, so any value that is not one of the enumerators also reads
// "Failed".
std::string_view StatusClassName(StatusClass c) {
  switch (c) {
    case StatusClass::kDelivered:
      return "Delivered";
    case StatusClass::kPending:
      return "Pending";
    case StatusClass::kFailed:
      break;
  }
  return "Failed";
}

// Table rows come before the range fallbacks. Example: 0x44 gets its own words, while 0x4A, which
// has no row, gets "permanent error".
std::string_view StatusReason(uint8_t status) {
  for (const Reason& r : kReasons) {
    if (r.status == status) return r.words;
  }
  if (status < 0x20) return "delivered";
  if (status < 0x40) return "temporary error, still trying";
  if (status < 0x60) return "permanent error";
  if (status < 0x80) return "temporary error, no more attempts";
  return "reserved status, taken as service rejected";
}

// Resetting first keeps absent optional fields empty. Example: a PDU that ends right after TP-ST
// meets Remaining() == 0 and succeeds with protocol_id and data_coding unset.
bool DecodeStatusReport(HexCursor& in, uint8_t first_octet, StatusReport& out) {
  out = StatusReport{};
  if (!in.Octet("message reference", out.message_reference)) return false;
  if (!ReadAddress(in, "recipient", out.recipient)) return false;
  if (!ReadTime(in, "service-centre time stamp", out.service_centre_time)) return false;
  if (!ReadTime(in, "discharge time", out.discharge_time)) return false;
  if (!in.Octet("status", out.status)) return false;
  return in.Remaining() == 0 || ReadOptionalPart(in, first_octet, out);
}

}  // namespace pdu
