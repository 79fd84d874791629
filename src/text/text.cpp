/*
 * Converts between UTF-8, UTF-16 and code points around one decoder: SequenceLength checks a
 * sequence, and NextCodePoint falls back to a single Latin-1 byte. ToUtf16, Utf16Length, CutUtf16
 * and ShowControls all go through NextCodePoint, so they decode invalid bytes alike and never drop
 * one. ToUtf8 and AppendUtf8 encode back. The case-blind searches all reduce to FindNoCase over
 * ASCII letters, while Split and ReplaceAll match bytes exactly.
 */
#include "text/text.h"

#include <algorithm>

namespace text {

namespace {

// Length of a valid UTF-8 sequence starting at s[i], or 0 when invalid.
size_t SequenceLength(std::string_view s, size_t i, char32_t& cp) {
  // The lead byte sets the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three and 11110xxx
  // four. A continuation byte, or a byte of 0xF8 and up, cannot start a sequence.
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid.
  static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, which is under the two-byte minimum 0x80, so it fails and NextCodePoint
  // takes C0 alone as Latin-1.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Only ASCII letters change, so the bytes of multi-byte UTF-8 sequences are never altered.
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

char32_t NextCodePoint(std::string_view utf8, size_t& i) {
  char32_t cp;
  const size_t len = SequenceLength(utf8, i, cp);
  // Moving on by one byte keeps callers' loops going. The byte's value becomes the code point, so
  // a lone 0xE9 reads as U+00E9.
  if (len == 0) return static_cast<unsigned char>(utf8[i++]);  // not UTF-8: Latin-1
  i += len;
  return cp;
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, i);
    // Past the BMP a surrogate pair is built: U+1F600 less 0x10000 is 0xF600, whose top ten bits
    // give D83D and whose low ten bits give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // The reverse of ToUtf16's split: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600,
      // and both units are consumed.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, cp);
  }
  return out;
}

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  // Gives the same count ToUtf16 would produce, two units for each code point from U+10000 up,
  // without building the string.
  for (size_t i = 0; i < utf8.size();) units += NextCodePoint(utf8, i) >= 0x10000 ? 2 : 1;
  return units;
}

std::string CutUtf16(std::string_view utf8, size_t units) {
  std::u16string u = ToUtf16(utf8);
  if (u.size() <= units) return std::string(utf8);
  size_t keep = units;
  // For a followed by U+1F600 (a, D83D, DE00), a cut at 2 would end on the high surrogate, so keep
  // drops to 1 and only a remains.
  if (keep > 0 && u[keep - 1] >= 0xD800 && u[keep - 1] <= 0xDBFF) --keep;
  return ToUtf8(std::u16string_view(u).substr(0, keep));
}

std::string Trim(std::string_view s, std::string_view blanks) {
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  // For "  ab ", b is 2 and the last kept index is 3, so the result is "ab".
  return std::string(s.substr(b, s.find_last_not_of(blanks) + 1 - b));
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), ToUpper);
  return out;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), ToLower);
  return out;
}

size_t FindNoCase(std::string_view haystack, std::string_view needle, size_t from) {
  // An empty needle is found at from, as std::string_view::find does, provided from is within the
  // text.
  if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  if (needle.size() > haystack.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= haystack.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && ToLower(haystack[i + k]) == ToLower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
  return FindNoCase(haystack, needle) != std::string_view::npos;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && FindNoCase(s.substr(0, prefix.size()), prefix) == 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      items.emplace_back(s.substr(start));
      return items;
    }
    items.emplace_back(s.substr(start, at - start));
    // "a;;b" yields "a", "", "b". A trailing separator leaves a final empty item, and an empty s
    // gives one empty item.
    start = at + sep.size();
  }
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern would be found at every position, and start would never move on.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(s.substr(start, at - start));
    out.append(to);
    // Scanning resumes after the match, so replaced text is not rescanned: "aa" in "aaa" is
    // replaced once and the last "a" is kept.
    start = at + from.size();
  }
  out.append(s.substr(start));
  return out;
}

std::string ShowControls(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp < 0x20 || cp == 0x7F) {
      out += "\\x";
      out += kHex[cp >> 4];
      out += kHex[cp & 15];
    } else if (cp >= 0x80 && cp < 0xA0) {
      out += "\\u00";
      out += kHex[cp >> 4];
      out += kHex[cp & 15];
    } else {
      // Other characters are copied as their original bytes, so a lone byte from A0 to FF passes
      // through unchanged.
      out.append(utf8.substr(start, i - start));
    }
  }
  return out;
}

std::string_view MonthAbbreviation(int month) {
  static constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view();
}

}  // namespace text
