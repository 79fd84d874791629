#pragma once
// PDU: one short message and its codec. EncodePDU writes an SMS-SUBMIT as hex
// text for AT+CMGS; DecodePDU reads an SMS-DELIVER as AT+CMGL lists it, and
// tells a stored SMS-SUBMIT and an SMS-STATUS-REPORT from it.
// Text in and out is UTF-8. The codec reads no settings and does no I/O: the
// country code that completes national numbers is handed in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdu/status_report.h"
#include "pdu/user_data_header.h"

namespace pdu {

// What TP-MTI (TS 23.040 9.2.3.1) names, read as a mobile station reads its
// memory: the reserved value counts as a deliver, as the clause asks.
enum class MessageType { kDeliver, kSubmit, kStatusReport };

}  // namespace pdu

class PDU {
 public:
  uint8_t TPHeader() const { return tp_header_; }
  void SetTPHeader(uint8_t value) { tp_header_ = value; }
  // Encoder: the whole centre-information field as hex ("0": none, the modem
  // uses its own centre). Decoder: "&H" and the centre's type of address.
  const std::string& SMSCTypeOfAddr() const { return smsc_type_of_addr_; }
  void SetSMSCTypeOfAddr(std::string value) { smsc_type_of_addr_ = std::move(value); }
  uint8_t TPMsgRef() const { return tp_msg_ref_; }
  void SetTPMsgRef(uint8_t value) { tp_msg_ref_ = value; }
  // Completes local numbers on SetMSISDN and national senders on DecodePDU;
  // the caller fetches it from the settings ("" for none).
  const std::string& CountryCode() const { return country_code_; }
  void SetCountryCode(std::string code) { country_code_ = std::move(code); }
  // The stored number without any "+". The setter trims the number and
  // completes it with CountryCode().
  std::string MSISDN() const;
  void SetMSISDN(std::string_view number);
  uint8_t TP_ProtocolID() const { return tp_protocol_id_; }
  void SetTP_ProtocolID(uint8_t value) { tp_protocol_id_ = value; }
  // 0: GSM 7-bit; any other value: UCS2.
  int32_t TP_DataCode() const { return tp_data_code_; }
  void SetTP_DataCode(int32_t value) { tp_data_code_ = value; }
  uint8_t TP_Validity() const { return tp_validity_; }
  void SetTP_Validity(uint8_t value) { tp_validity_ = value; }
  const std::string& SMSText() const { return sms_text_; }
  void SetSMSText(std::string value) { sms_text_ = std::move(value); }
  uint8_t SenderTypeOfAddr() const { return sender_type_of_addr_; }
  void SetSenderTypeOfAddr(uint8_t value) { sender_type_of_addr_ = value; }

  // Fills the record from the hex text in PDUHex(). False when the text ends
  // early, holds a non-hex character where a number is read, a length
  // points past its end, or the user data is shorter than its length octet
  // says; DecodeError() then says which field and where. Either way PDUHex()
  // keeps what was left unread. A submit fills the fields a deliver does
  // (MSISDN the destination as it stands, no country code added; TimeStamp
  // empty); a status report fills only Report().
  bool DecodePDU();
  // Builds PDUHex() from the record. An odd-length number gets the filler "F"
  // appended to the stored number itself, so set MSISDN before each call.
  void EncodePDU();

  // The PDU as hex text. (A member cannot share the class's name, hence
  // PDUHex for the getter.)
  const std::string& PDUHex() const { return pdu_; }
  void SetPDU(std::string hex) { pdu_ = std::move(hex); }
  // The centre number of the last decode, without "+".
  std::string SMSC() const;
  const std::string& TimeStamp() const { return time_stamp_; }
  // Why the last DecodePDU failed; empty after a success.
  const std::string& DecodeError() const { return decode_error_; }

  // The kind of message the last DecodePDU found.
  pdu::MessageType MessageType() const { return message_type_; }
  // The part of a concatenated message that the last decoded deliver or
  // submit was, when its user-data header said so.
  const std::optional<pdu::Concatenation>& Concatenation() const { return concatenation_; }
  // The service-centre time stamp of the last decoded deliver as seconds
  // since 1970 UTC, for ordering and ageing; nullopt when it is no date.
  std::optional<int64_t> TimeStampSeconds() const { return time_stamp_seconds_; }
  // The last decoded status report, when MessageType() says so.
  const pdu::StatusReport& Report() const { return report_; }

  // Encoder: user-data header octets, its length octet first (empty: none,
  // the default). EncodePDU puts it in front of the text, with the fill bits
  // on the 7-bit path, and sets TP-UDHI in the first octet it writes.
  const std::string& UserDataHeader() const { return user_data_header_; }
  void SetUserDataHeader(std::string octets) { user_data_header_ = std::move(octets); }

 private:
  uint8_t tp_header_ = 0x11;
  std::string smsc_type_of_addr_ = "0";
  uint8_t sender_type_of_addr_ = 145;
  uint8_t tp_msg_ref_ = 0;
  std::string msisdn_;
  uint8_t tp_protocol_id_ = 0;
  int32_t tp_data_code_ = 0;
  uint8_t tp_validity_ = 0xFF;
  std::string sms_text_;
  std::string pdu_;
  std::string smsc_;
  std::string time_stamp_;
  std::string decode_error_;
  std::string country_code_;
  pdu::MessageType message_type_ = pdu::MessageType::kDeliver;
  std::optional<pdu::Concatenation> concatenation_;
  std::optional<int64_t> time_stamp_seconds_;
  pdu::StatusReport report_;
  std::string user_data_header_;
};
