#pragma once
// Sending a long text as a concatenated message (TS 23.040 9.2.3.24.1, the
// 8-bit reference): the text is cut into parts and each part becomes one
// SMS-SUBMIT with the header 05 00 03 <reference> <total> <sequence>.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdu/pdu.h"

namespace pdu {

// What one message holds alone, and one part after its 6-octet header.
constexpr size_t kSeptetsPerMessage = 160;
constexpr size_t kUcs2UnitsPerMessage = 70;
constexpr size_t kSeptetsPerPart = 153;     // 160 less 7 septets of header and fill bit
constexpr size_t kUcs2UnitsPerPart = 67;    // 140 octets less 6 of header, halved
constexpr size_t kMostParts = 255;          // the total is one octet

// The pieces of the text (UTF-8) that the parts carry, in order, each a run
// of whole characters of the text as given. msg_format as TP_DataCode: 0
// (kFormatGsm7) counts GSM septets (an extension character takes 2, one
// outside the alphabet 1, as the encoder sends "?"), any other value UTF-16
// units. A text that fits one message
// is one piece. Otherwise, with max_parts 1 the piece is the start that one
// message holds; above 1 pieces of 153 septets or 67 units, an escape pair
// or surrogate pair never split, at most max_parts (at most 255) of them,
// the rest of the text left out. An empty text is one empty piece.
std::vector<std::string> SplitText(std::string_view text, int32_t msg_format, size_t max_parts);

struct SubmitParts {
  std::vector<std::string> pdus;  // hex text, each for one AT+CMGS, in sequence order
  std::string text;               // the pieces joined: what the recipient gets
};

// The SMS-SUBMIT PDUs of the text, everything else taken from `record` as
// its EncodePDU would (number, centre, coding: TP_DataCode 0 is 7-bit, any
// other UCS2). One piece gives exactly the PDU that EncodePDU gives for it,
// without a header; several get the concatenation header with `reference`
// and TP-UDHI set. `status_report` sets TP-SRR (bit 5 of the first octet)
// in every part. The record itself is not changed.
SubmitParts EncodeSubmitParts(const PDU& record, std::string_view text, size_t max_parts,
                              uint8_t reference, bool status_report = false);

}  // namespace pdu
