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

// Number of UTF-16 code units the text has.
size_t Utf16Length(std::string_view utf8);

// The first `units` UTF-16 code units of the text, never cutting a surrogate
// pair in two (the pair is left out whole).
std::string CutUtf16(std::string_view utf8, size_t units);

std::string Trim(std::string_view s);              // blanks at both ends
std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);
bool ContainsNoCase(std::string_view haystack, std::string_view needle);
size_t FindNoCase(std::string_view haystack, std::string_view needle, size_t from = 0);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);

// Splits at every occurrence of sep, keeping empty items ("a;;b" -> a,"",b).
std::vector<std::string> Split(std::string_view s, std::string_view sep);

// Replaces every occurrence of from (compared exactly).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace text
