/*
 * Converts between UTF-8 text and the hex of its big-endian UTF-16 units, using the text library
 * for the UTF conversions and the hex helpers for the digits.
 */
#include "pdu/ucs2.h"

#include "pdu/hex.h"
#include "text/text.h"

namespace pdu {

std::string EncodeUCS2Hex(std::string_view text) {
  const std::u16string units = text::ToUtf16(text);
  std::string bytes(units.size() * 2, '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    // High byte first, so U+00E9 becomes the bytes 00 E9.
    bytes[2 * i] = static_cast<char>(units[i] >> 8);
    bytes[2 * i + 1] = static_cast<char>(units[i] & 0xFF);
  }
  std::string hex;
  AppendHexBytes(hex, bytes);
  return hex;
}

bool DecodeUCS2Hex(std::string_view hex, std::string& text) {
  std::u16string units;
  units.reserve(hex.size() / 4 + 1);
  for (size_t at = 0; at < hex.size(); at += 4) {
    uint32_t unit;
    // A last group shorter than 4 digits still parses. Example: a trailing "41" gives unit 0x0041.
    if (!ParseHex(hex.substr(at, 4), unit)) return false;
    units += static_cast<char16_t>(unit);
  }
  text = text::ToUtf8(units);
  return true;
}

}  // namespace pdu
