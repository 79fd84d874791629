/*
 * Parses the hex in pdu_ from the front with one HexCursor. The centre information comes first,
 * then the first octet, whose TP-MTI picks the deliver body, the submit lambda or the
 * status-report reader. Deliver and submit share the user-data lambda, which writes the text and
 * concatenation only on success. Each read stops at the first failure and leaves the reason in
 * decode_error_. Afterwards pdu_ is cut to whatever was left unread.
 */
#include "pdu/address.h"
#include "pdu/gsm_alphabet.h"
#include "pdu/hex.h"
#include "pdu/hex_cursor.h"
#include "pdu/number.h"
#include "pdu/pdu.h"
#include "pdu/septets.h"
#include "pdu/time_stamp.h"
#include "pdu/tpdu_fields.h"
#include "pdu/user_data.h"

namespace {

using pdu::kTimeStampDigits;
using pdu::kUcs2Bit;
using pdu::kUserDataHeader;

constexpr uint8_t kInternational = 145;
constexpr uint8_t kAlphanumeric = 208;
// TP-MTI, bits 0-1 of the first octet (9.2.3.1).
constexpr uint8_t kMessageTypeBits = 0x03;
constexpr uint8_t kSubmit = 0x01;
constexpr uint8_t kStatusReport = 0x02;
// A number of 7 digits or more without the international type gets the country code in front;
// shorter ones stay as they are.
constexpr size_t kNationalNumberDigits = 7;  // from here on a number gets the country code

// The sender's digits or name from its address field.
bool DecodeAddress(pdu::HexCursor& in, std::string_view address, uint8_t type,
                   uint8_t useful_semi_octets, std::string_view country_code, std::string& out) {
  if (type == kAlphanumeric) {
    std::string octets;
    if (!pdu::HexToBytes(address, octets)) {
      return in.Fail("sender name", "'" + std::string(address) + "' is not hex");
    }
    // The length counts the semi-octets the name's septets fill.
    const size_t septets = useful_semi_octets * 4u / 7u;
    out = pdu::SeptetsToText(pdu::UnpackSeptets(octets, septets));
    return true;
  }
  // Digits come in swapped pairs with a trailing F on odd lengths: "21436587F9" reads as
  // "123456789".
  std::string digits = pdu::WithoutFiller(pdu::SwapSemiOctets(address));
  if (type == kInternational) {
    out = "+" + digits;
  } else if (digits.size() >= kNationalNumberDigits) {
    out = std::string(country_code) + digits;
  } else {
    out = std::move(digits);
  }
  return true;
}

// TP-VPF, bits 3-4 of a submit's first octet (9.2.3.3): the octets of its
// TP-VP (9.2.3.12).
size_t ValidityPeriodOctets(uint8_t first_octet) {
  // 0x08 (enhanced) and 0x18 (absolute) both take 7 octets.
  switch (first_octet & 0x18) {
    case 0x00:
      return 0;  // absent
    case 0x10:
      return 1;  // relative
    default:
      return 7;  // enhanced or absolute
  }
}

}  // namespace

bool PDU::DecodePDU() {
  // Resetting these first keeps a failed decode from showing the type or concatenation of an
  // earlier message.
  decode_error_.clear();
  message_type_ = pdu::MessageType::kDeliver;
  concatenation_.reset();
  pdu::HexCursor in(pdu_, decode_error_);  // no step below writes pdu_

  // TP-UDL and TP-UD of a deliver or submit.
  const auto user_data = [&] {
    pdu::UserData data;
    const bool ok = pdu::DecodeUserData(in, (tp_data_code_ & kUcs2Bit) != 0,
                                        (tp_header_ & kUserDataHeader) != 0, data);
    if (ok) {
      sms_text_ = std::move(data.text);
      concatenation_ = data.concatenation;
    }
    return ok;
  };

  // SMS-SUBMIT (9.2.2.2), as a memory keeps an outgoing message.
  const auto submit = [&] {
    if (!in.Octet("message reference", tp_msg_ref_)) return false;
    pdu::Address destination;
    if (!pdu::ReadAddress(in, "destination", destination)) return false;
    sender_type_of_addr_ = destination.type;
    msisdn_ = std::move(destination.value);
    if (!in.Octet("protocol identifier", tp_protocol_id_)) return false;
    uint8_t data_code;
    if (!in.Octet("data coding scheme", data_code)) return false;
    tp_data_code_ = data_code;
    const size_t validity_octets = ValidityPeriodOctets(tp_header_);
    // A relative period is kept in tp_validity_; an enhanced or absolute one is skipped as 14
    // characters.
    if (validity_octets == 1) {
      if (!in.Octet("validity period", tp_validity_)) return false;
    } else if (validity_octets != 0) {
      std::string_view skipped;
      if (!in.Take("validity period", 2 * validity_octets, skipped)) return false;
    }
    // A submit carries no time stamp, so values left by an earlier deliver are cleared.
    time_stamp_.clear();
    time_stamp_seconds_.reset();
    return user_data();
  };

  const bool ok = [&] {
    uint8_t centre_length;
    if (!in.Octet("centre-information length", centre_length)) return false;
    if (centre_length == 0) {  // no centre address in the PDU
      smsc_type_of_addr_.clear();
      smsc_.clear();
    } else {
      std::string_view type_chars, centre;
      if (!in.Take("centre type of address", 2, type_chars)) return false;
      smsc_type_of_addr_ = "&H" + std::string(type_chars);
      uint32_t centre_type;
      if (!pdu::ParseHex(type_chars, centre_type)) {
        return in.Fail("centre type of address", "'" + std::string(type_chars) + "' is not hex");
      }
      // The length counts the type octet too: length 7 gives 2 type characters and 12 address
      // characters.
      if (!in.Take("centre address", 2u * centre_length - 2u, centre)) return false;
      smsc_ = pdu::WithoutFiller(pdu::SwapSemiOctets(centre));
      if (centre_type == kInternational) smsc_.insert(0, "+");
    }

    if (!in.Octet("first octet", tp_header_)) return false;
    switch (tp_header_ & kMessageTypeBits) {
      case kSubmit:
        message_type_ = pdu::MessageType::kSubmit;
        return submit();
      case kStatusReport:
        message_type_ = pdu::MessageType::kStatusReport;
        return pdu::DecodeStatusReport(in, tp_header_, report_);
      // Deliver (00) and the reserved value (11) both fall through to the deliver body below.
      default:
        break;
    }
    uint8_t sender_length;
    if (!in.Octet("sender address length", sender_length)) return false;
    if (!in.Octet("sender type of address", sender_type_of_addr_)) return false;
    std::string_view address;
    // The length counts digits, so an odd count carries a filler semi-octet: 11 gives 12
    // characters.
    const size_t address_chars = sender_length + (sender_length % 2u);
    if (!in.Take("sender address", address_chars, address)) return false;
    if (!DecodeAddress(in, address, sender_type_of_addr_, sender_length, country_code_, msisdn_))
      return false;

    if (!in.Octet("protocol identifier", tp_protocol_id_)) return false;
    uint8_t data_code;
    if (!in.Octet("data coding scheme", data_code)) return false;
    tp_data_code_ = data_code;
    std::string_view stamp;
    if (!in.Take("time stamp", kTimeStampDigits, stamp)) return false;
    const std::string digits = pdu::SwapSemiOctets(stamp);
    time_stamp_ = pdu::FormatTimeStamp(digits);
    time_stamp_seconds_ = pdu::TimeStampSeconds(digits);
    return user_data();
  }();

  // Drops what was read, so pdu_ keeps the unread rest after success or failure. in views pdu_, so
  // this must wait until reading is over.
  pdu_.erase(0, pdu_.size() - in.Remaining());
  return ok;
}
