#pragma once
// UCS2 user data: one UTF-16 code unit per 4 hex digits, big-endian, no
// byte-order mark. A character beyond U+FFFF goes as its surrogate pair.
#include <string>
#include <string_view>

namespace pdu {

// The UTF-16 units of the text (UTF-8) as hex.
std::string EncodeUCS2Hex(std::string_view text);

// The text (UTF-8) of hex read in groups of 4 from the front; a shorter last
// group gives the number it spells. False at a character that is not hex.
bool DecodeUCS2Hex(std::string_view hex, std::string& text);

}  // namespace pdu
