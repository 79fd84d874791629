#include "pdu/hex.h"
#include "pdu/number.h"
#include "pdu/pdu.h"
#include "pdu/septets.h"
#include "pdu/tpdu_fields.h"
#include "pdu/ucs2.h"
#include "pdu/user_data.h"
#include "text/text.h"

using pdu::kUserDataHeader;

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

  std::string out;
  out.reserve(24 + address.size() + 2 * user_data_header_.size() + 4 * sms_text_.size());
  out += pdu::PadHex2(smsc_type_of_addr_);
  pdu::AppendHexField(out, user_data_header_.empty() ? tp_header_ : tp_header_ | kUserDataHeader);
  pdu::AppendHexField(out, tp_msg_ref_);
  pdu::AppendHexField(out, static_cast<uint32_t>(digits));
  pdu::AppendHexField(out, as_typed_ ? kUnknownNumberType : sender_type_of_addr_);
  out += pdu::SwapSemiOctets(address);
  pdu::AppendHexField(out, tp_protocol_id_);
  pdu::AppendHexField(out, static_cast<uint32_t>(tp_data_code_));
  pdu::AppendHexField(out, tp_validity_);
  // 7-bit: the length counts septets (an extension character takes two).
  pdu::AppendUserData(out, user_data_header_, sms_text_, tp_data_code_ != 0);
  pdu_ = std::move(out);
}
