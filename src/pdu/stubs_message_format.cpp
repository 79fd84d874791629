// STUB until the PDU codec lands.
#include "front/cmdline.h"
#include "pdu/message_format.h"
#include "text/text.h"

// Every text counts as fitting the 7-bit alphabet here.
bool FitsGsm7(std::string_view) { return true; }
int32_t ChooseMsgFormat(std::string_view t) { return IsUnicodeText(t) ? kFormatUcs2 : kFormatGsm7; }
// Counts UTF-16 units rather than septets.
size_t Gsm7Septets(std::string_view t) { return text::Utf16Length(t); }
std::string CutToOneMessage(std::string_view t, int32_t f) {
  // Allows 70 units for UCS2 and 160 otherwise; FitsOneMessage compares the cut with the whole
  // text.
  return text::CutUtf16(t, f == kFormatUcs2 ? 70 : 160);
}
bool FitsOneMessage(std::string_view t, int32_t f) { return CutToOneMessage(t, f) == t; }
