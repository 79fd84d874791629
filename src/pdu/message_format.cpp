#include "pdu/message_format.h"

#include "text/numeric.h"
#include "pdu/gsm_alphabet.h"
#include "text/text.h"

namespace {

constexpr size_t kUcs2Units = 70;
constexpr size_t kGsm7Septets = 160;

// Bytes of the longest start of the text that fits one 7-bit message; an
// escape pair or a character beyond U+FFFF is kept whole or left out.
size_t Gsm7FittingBytes(std::string_view utf8) {
  size_t septets = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t next = i;
    // An extension character takes an escape pair; one outside both tables
    // (beyond U+FFFF included) a single '?'.
    const size_t cost = pdu::CharToGsmExtension(text::NextCodePoint(utf8, next)) >= 0 ? 2 : 1;
    if (septets + cost > kGsm7Septets) break;
    septets += cost;
    i = next;
  }
  return i;
}

}  // namespace

bool FitsGsm7(std::string_view text) {
  bool fits = true;
  pdu::TextToSeptets(text, &fits);
  return fits;
}

int32_t ChooseMsgFormat(std::string_view text) {
  return (IsUnicodeText(text) || !FitsGsm7(text)) ? kFormatUcs2 : kFormatGsm7;
}

size_t Gsm7Septets(std::string_view text) { return pdu::TextToSeptets(text).size(); }

std::string CutToOneMessage(std::string_view text, int32_t msg_format) {
  if (msg_format == kFormatUcs2) return text::CutUtf16(text, kUcs2Units);
  const size_t keep = Gsm7FittingBytes(text);
  if (keep == text.size()) return std::string(text);
  // A cut text comes back as UTF-8 throughout, bytes read as Latin-1 included.
  return text::ToUtf8(text::ToUtf16(text.substr(0, keep)));
}

bool FitsOneMessage(std::string_view text, int32_t msg_format) {
  if (msg_format == kFormatUcs2) return text::Utf16Length(text) <= kUcs2Units;
  return Gsm7Septets(text) <= kGsm7Septets;
}
