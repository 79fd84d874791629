#include "pdu/gsm_alphabet.h"
#include "pdu/hex.h"
#include "pdu/number.h"
#include "pdu/pdu.h"
#include "pdu/septets.h"
#include "pdu/ucs2.h"
#include "text/text.h"

std::string PDU::MSISDN() const { return pdu::WithoutPlus(msisdn_); }

void PDU::SetMSISDN(std::string_view number) {
  // Completing a number with no country code at hand would make it an
  // international number that it isn't: it goes as typed, of unknown type.
  as_typed_ = country_code_.empty() && pdu::NeedsCountryCode(number);
  msisdn_ = as_typed_ ? text::Trim(number) : pdu::NormaliseNumber(number, country_code_);
}

std::string PDU::SMSC() const { return pdu::WithoutPlus(smsc_); }

void PDU::EncodePDU() {
  // A "+" kept by the normalisation is no semi-octet; the type of address
  // already says the number is international.
  std::string address = pdu::WithoutPlus(msisdn_);
  const size_t digits = address.size();
  if (digits % 2 != 0) {
    msisdn_ += 'F';
    address += 'F';
  }

  // 7-bit: the length counts septets (an extension character takes two).
  const bool gsm7 = tp_data_code_ == 0;
  const std::string septets = gsm7 ? pdu::TextToSeptets(sms_text_) : std::string();
  const std::string ucs2 = gsm7 ? std::string() : pdu::EncodeUCS2Hex(sms_text_);
  const size_t user_data_length = gsm7 ? septets.size() : ucs2.size() / 2;

  std::string out;
  out.reserve(24 + address.size() + 2 * septets.size() + ucs2.size());
  out += pdu::PadHex2(smsc_type_of_addr_);
  pdu::AppendHexField(out, tp_header_);
  pdu::AppendHexField(out, tp_msg_ref_);
  pdu::AppendHexField(out, static_cast<uint32_t>(digits));
  pdu::AppendHexField(out, as_typed_ ? kUnknownNumberType : sender_type_of_addr_);
  out += pdu::SwapSemiOctets(address);
  pdu::AppendHexField(out, tp_protocol_id_);
  pdu::AppendHexField(out, static_cast<uint32_t>(tp_data_code_));
  pdu::AppendHexField(out, tp_validity_);
  pdu::AppendHexField(out, static_cast<uint32_t>(user_data_length));
  if (gsm7) {
    pdu::AppendPackedHex(out, septets);
  } else {
    out += ucs2;
  }
  pdu_ = std::move(out);
}
