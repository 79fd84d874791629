#pragma once
// The GSM 7-bit default alphabet with its extension table. Characters are
// Unicode code points; septets travel as bytes holding values 0-127.
#include <cstdint>
#include <string>
#include <string_view>

namespace pdu {

constexpr uint8_t kGsmEscape = 27;
// What the 7-bit path sends for a character the alphabet cannot carry.
constexpr uint8_t kGsmUnknown = '?';

// Code of the character in the extension table (sent after the escape), or -1.
int CharToGsmExtension(char32_t c);
// Character of a default-alphabet code (0-127). The escape code alone reads
// as a space, the way a receiver shows an escape it does not understand.
char32_t GsmToChar(uint8_t septet);
// Character of an extension-table code, or 0 when the table has none.
char32_t GsmExtensionToChar(uint8_t septet);

// The septets of a text (UTF-8). A character outside both tables becomes
// kGsmUnknown and clears *fits when fits is given.
std::string TextToSeptets(std::string_view utf8, bool* fits = nullptr);
// The text (UTF-8) of a septet stream, escape pairs combined.
std::string SeptetsToText(std::string_view septets);

}  // namespace pdu
