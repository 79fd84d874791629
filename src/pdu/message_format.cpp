#include "pdu/message_format.h"

#include "front/cmdline.h"
#include "pdu/gsm_alphabet.h"
#include "text/text.h"

namespace {

constexpr size_t kUcs2Units = 70;
constexpr size_t kGsm7Septets = 160;

// Length of the longest start of the text that fits one 7-bit message, in
// UTF-16 units; an escape pair or surrogate pair is kept whole or left out.
size_t Gsm7FittingUnits(const std::u16string& units) {
  size_t septets = 0;
  size_t i = 0;
  while (i < units.size()) {
    size_t width = 1;
    if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
        units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      width = 2;  // beyond U+FFFF: never in the alphabet, one '?' septet
    }
    const size_t cost = (width == 1 && pdu::CharToGsmExtension(units[i]) >= 0) ? 2 : 1;
    if (septets + cost > kGsm7Septets) break;
    septets += cost;
    i += width;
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
  const std::u16string units = text::ToUtf16(text);
  const size_t keep = Gsm7FittingUnits(units);
  if (keep == units.size()) return std::string(text);
  return text::ToUtf8(std::u16string_view(units).substr(0, keep));
}

bool FitsOneMessage(std::string_view text, int32_t msg_format) {
  if (msg_format == kFormatUcs2) return text::Utf16Length(text) <= kUcs2Units;
  return Gsm7Septets(text) <= kGsm7Septets;
}
