#include "pdu/hex.h"
#include "pdu/number.h"
#include "pdu/pdu.h"
#include "pdu/septets.h"
#include "pdu/ucs2.h"

std::string PDU::MSISDN() const { return pdu::WithoutPlus(msisdn_); }

void PDU::SetMSISDN(std::string_view number) {
  msisdn_ = pdu::NormaliseNumber(number, pdu::GetCountryCode());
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

  size_t user_data_length;
  std::string user_data;
  if (tp_data_code_ == 0) {
    user_data = pdu::Pack7Bit(sms_text_, &user_data_length);
  } else {
    user_data = pdu::EncodeUCS2Hex(sms_text_);
    user_data_length = user_data.size() / 2;
  }

  std::string out;
  out.reserve(24 + address.size() + user_data.size());
  out += pdu::PadHex2(smsc_type_of_addr_);
  pdu::AppendHexField(out, tp_header_);
  pdu::AppendHexField(out, tp_msg_ref_);
  pdu::AppendHexField(out, static_cast<uint32_t>(digits));
  pdu::AppendHexField(out, sender_type_of_addr_);
  out += pdu::SwapSemiOctets(address);
  pdu::AppendHexField(out, tp_protocol_id_);
  pdu::AppendHexField(out, static_cast<uint32_t>(tp_data_code_));
  pdu::AppendHexField(out, tp_validity_);
  pdu::AppendHexField(out, static_cast<uint32_t>(user_data_length));
  out += user_data;
  pdu_ = std::move(out);
}
