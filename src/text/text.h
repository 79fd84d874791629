#pragma once
// Small text helpers shared by every subsystem. Text is UTF-8 everywhere;
// where the behaviour counts "characters" it counts UTF-16 code units.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// UTF-8 <-> UTF-16. Bytes that are not valid UTF-8 are taken as Latin-1, so
// no input is ever dropped.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// The code point that starts at utf8[i], moving i past it: a valid UTF-8
// sequence, or else the single byte taken as Latin-1. i < utf8.size().
char32_t NextCodePoint(std::string_view utf8, size_t& i);

// Number of UTF-16 code units the text has.
size_t Utf16Length(std::string_view utf8);

// The first `units` UTF-16 code units of the text, never cutting a surrogate
// pair in two (the pair is left out whole).
std::string CutUtf16(std::string_view utf8, size_t units);

// The characters of `blanks` cut from both ends (by default spaces only).
std::string Trim(std::string_view s, std::string_view blanks = " ");
std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);
bool ContainsNoCase(std::string_view haystack, std::string_view needle);
size_t FindNoCase(std::string_view haystack, std::string_view needle, size_t from = 0);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Splits at every occurrence of sep, keeping empty items ("a;;b" -> a,"",b).
std::vector<std::string> Split(std::string_view s, std::string_view sep);

// Replaces every occurrence of from (compared exactly).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// The text with its control characters written as visible escapes: C0
// controls (line breaks too) and DEL as "\x1b", C1 controls as "\u009b".
// Everything else stays as it is.
std::string ShowControls(std::string_view utf8);

// "Jan" to "Dec" for months 1 to 12, "" for any other number. Always
// English, so file names and records read the same on every machine.
std::string_view MonthAbbreviation(int month);

}  // namespace text
