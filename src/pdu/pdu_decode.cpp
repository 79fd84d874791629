#include "pdu/gsm_alphabet.h"
#include "pdu/hex.h"
#include "pdu/hex_cursor.h"
#include "pdu/number.h"
#include "pdu/pdu.h"
#include "pdu/septets.h"
#include "pdu/time_stamp.h"
#include "pdu/ucs2.h"

namespace {

constexpr uint8_t kInternational = 145;
constexpr uint8_t kAlphanumeric = 208;
constexpr uint8_t kUserDataHeader = 0x40;  // TP-UDHI in the first octet
constexpr int32_t kUcs2Bit = 8;
constexpr size_t kTimeStampDigits = 14;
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

// UCS2 user data: the length octet is skipped and everything up to the end
// decodes.
bool DecodeUcs2UserData(pdu::HexCursor in, bool has_header, std::string& text) {
  std::string_view skipped;
  if (!in.Take("user-data length", 2, skipped)) return false;
  if (has_header) {
    uint8_t header_length;
    if (!in.Octet("user-data header length", header_length)) return false;
    if (!in.Take("user-data header", 2u * header_length, skipped)) return false;
  }
  if (!pdu::DecodeUCS2Hex(in.Rest(), text)) return in.FailNotHex("user data");
  return true;
}

// 7-bit user data after its length octet. A header is skipped with the fill
// bits that bring the text to a septet boundary.
bool DecodeGsm7UserData(pdu::HexCursor in, uint8_t length, bool has_header, std::string& text) {
  std::string octets;
  if (!pdu::HexToBytes(in.Rest(), octets)) return in.FailNotHex("user data");
  if (octets.empty()) {
    if (length != 0) {
      return in.Fail("user data", "the length says " + std::to_string(length) +
                                      " septets, but the PDU ends at character " +
                                      std::to_string(in.Position()));
    }
    text.clear();
    return true;
  }
  const size_t septets = pdu::SeptetCount(octets.size(), length);
  size_t header_septets = 0;
  if (has_header) {
    const size_t header_octets = 1u + static_cast<uint8_t>(octets[0]);
    if (header_octets > octets.size()) {
      return in.Fail("user-data header", "its " + std::to_string(header_octets) +
                                             " octets run past the " +
                                             std::to_string(octets.size()) + " of the user data");
    }
    header_septets = (header_octets * 8 + 6) / 7;
  }
  if (header_septets >= septets) {
    text.clear();
    return true;
  }
  text = pdu::SeptetsToText(
      pdu::UnpackSeptets(octets, septets - header_septets, header_septets * 7));
  return true;
}

}  // namespace

bool PDU::DecodePDU() {
  decode_error_.clear();
  pdu::HexCursor in(pdu_, decode_error_);  // no step below writes pdu_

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
      if (!in.Take("centre address", 2u * centre_length - 2u, centre)) return false;
      smsc_ = pdu::WithoutFiller(pdu::SwapSemiOctets(centre));
      if (centre_type == kInternational) smsc_.insert(0, "+");
    }

    if (!in.Octet("first octet", tp_header_)) return false;
    uint8_t sender_length;
    if (!in.Octet("sender address length", sender_length)) return false;
    if (!in.Octet("sender type of address", sender_type_of_addr_)) return false;
    std::string_view address;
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
    time_stamp_ = pdu::FormatTimeStamp(pdu::SwapSemiOctets(stamp));

    const bool has_header = (tp_header_ & kUserDataHeader) != 0;
    if (tp_data_code_ & kUcs2Bit) return DecodeUcs2UserData(in, has_header, sms_text_);
    uint8_t length;
    if (!in.Octet("user-data length", length)) return false;
    return DecodeGsm7UserData(in, length, has_header, sms_text_);
  }();

  pdu_.erase(0, pdu_.size() - in.Remaining());
  return ok;
}
