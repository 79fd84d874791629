/*
 * Splits a message's text into SMS-sized pieces and encodes each one as a SUBMIT PDU. SplitText
 * first tries the whole text in one message and only then cuts it into the smaller
 * concatenation-sized parts. EncodeSubmitParts gives every part the same first octet and, when
 * there are several, a concatenation header with the shared reference, the total and the part's
 * number.
 */
#include "pdu/concatenation.h"

#include <algorithm>

#include "pdu/gsm_alphabet.h"
#include "pdu/user_data_header.h"
#include "text/text.h"

namespace pdu {

namespace {

constexpr uint8_t kStatusReportRequest = 0x20;  // TP-SRR, 9.2.3.5

// Septets or UTF-16 units the character takes.
size_t Cost(char32_t c, bool ucs2) {
  // In UCS-2 a character above the basic plane needs a surrogate pair; in the GSM alphabet an
  // extension-table character needs an escape septet plus its own.
  if (ucs2) return c >= 0x10000 ? 2 : 1;
  return CharToGsmExtension(c) >= 0 ? 2 : 1;
}

// Cuts the text into pieces of at most `capacity`, at most `count` of them;
// every character lands whole in one piece.
std::vector<std::string> Cut(std::string_view text, bool ucs2, size_t capacity, size_t count) {
  std::vector<std::string> pieces;
  size_t start = 0;
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t next = i;
    const size_t cost = Cost(text::NextCodePoint(text, next), ucs2);
    // A piece closes before the character that would overflow it; once `count` pieces are full,
    // the rest of the text is left out.
    if (used + cost > capacity) {
      pieces.emplace_back(text.substr(start, i - start));
      if (pieces.size() == count) return pieces;
      start = i;
      used = 0;
    }
    used += cost;
    i = next;
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace

std::vector<std::string> SplitText(std::string_view text, int32_t msg_format, size_t max_parts) {
  const bool ucs2 = msg_format != 0;
  const size_t whole = ucs2 ? kUcs2UnitsPerMessage : kSeptetsPerMessage;
  std::vector<std::string> one = Cut(text, ucs2, whole, 1);
  // When the single piece holds every byte the text fits whole, and no header space is spent on
  // it.
  if (max_parts <= 1 || one.front().size() == text.size()) return one;
  const size_t part = ucs2 ? kUcs2UnitsPerPart : kSeptetsPerPart;
  return Cut(text, ucs2, part, std::min(max_parts, kMostParts));
}

SubmitParts EncodeSubmitParts(const PDU& record, std::string_view text, size_t max_parts,
                              uint8_t reference, bool status_report) {
  const std::vector<std::string> pieces = SplitText(text, record.TP_DataCode(), max_parts);
  const uint8_t first_octet =
      status_report ? record.TPHeader() | kStatusReportRequest : record.TPHeader();
  const auto total = static_cast<uint8_t>(pieces.size());
  SubmitParts out;
  out.pdus.reserve(pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k) {
    PDU part = record;  // a copy per part: EncodePDU adds the filler to the number it holds
    part.SetTPHeader(first_octet);
    // A message that fits in one part gets an empty user data header.
    part.SetUserDataHeader(total > 1 ? ConcatenationHeader(reference, total, static_cast<uint8_t>(k + 1))
                                     : std::string());
    part.SetSMSText(pieces[k]);
    part.EncodePDU();
    out.pdus.push_back(part.PDUHex());
    // Text cut short by the part limit is left out of out.text, which holds only what was actually
    // encoded.
    out.text += pieces[k];
  }
  return out;
}

}  // namespace pdu
