#pragma once
// Hex text and semi-octet helpers of the PDU codec. Hex is written with
// uppercase digits and read in either case.
#include <cstdint>
#include <string>
#include <string_view>

namespace pdu {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the octet as two hex digits at p and returns the position after.
inline char* WriteHexOctet(char* p, uint8_t octet) {
  p[0] = kHexDigits[octet >> 4];
  p[1] = kHexDigits[octet & 0xF];
  return p + 2;
}

// A text of exactly one character gets "0" in front; any other is returned as
// it stands (neither cut nor padded).
std::string PadHex2(std::string_view x);

// The value in uppercase hex, as many digits as it needs, no prefix.
std::string Hex(uint32_t value);

// Appends PadHex2(Hex(value)): the way every octet field is written.
void AppendHexField(std::string& out, uint32_t value);

// Appends each byte as two hex digits.
void AppendHexBytes(std::string& out, std::string_view bytes);

// Each pair of characters written the other way round; a lone last character
// stays as it is. No character is checked.
std::string SwapSemiOctets(std::string_view x);

// Value of one hex digit (either case), or -1.
int HexDigitValue(char c);

// Parses hex text of any length up to 8 digits; false on an empty text or a
// character that is not a hex digit.
bool ParseHex(std::string_view hex, uint32_t& value);

// The bytes that an even-length hex text spells; false on a non-hex character
// or an odd length.
bool HexToBytes(std::string_view hex, std::string& bytes);

}  // namespace pdu
