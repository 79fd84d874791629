#include "pdu/gsm_alphabet.h"

#include <array>

#include "text/text.h"

namespace pdu {

namespace {

// Default alphabet, indexed by septet. The escape slot holds its own code.
constexpr char16_t kDefault[128] = {
    u'@',  u'£', u'$', u'¥', u'è', u'é', u'ù', u'ì', u'ò', u'Ç', u'\n', u'Ø', u'ø', u'\r', u'Å', u'å',
    u'Δ',  u'_', u'Φ', u'Γ', u'Λ', u'Ω', u'Π', u'Ψ', u'Σ', u'Θ', u'Ξ',  27,   u'Æ', u'æ',  u'ß', u'É',
    u' ',  u'!', u'"', u'#', u'¤', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0',  u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':',  u';', u'<', u'=',  u'>', u'?',
    u'¡',  u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J',  u'K', u'L', u'M',  u'N', u'O',
    u'P',  u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z',  u'Ä', u'Ö', u'Ñ',  u'Ü', u'§',
    u'¿',  u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j',  u'k', u'l', u'm',  u'n', u'o',
    u'p',  u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z',  u'ä', u'ö', u'ñ',  u'ü', u'à',
};

struct Extension {
  uint8_t septet;
  char16_t c;
};
constexpr Extension kExtension[] = {
    {10, u'\f'}, {20, u'^'}, {40, u'{'}, {41, u'}'}, {47, u'\\'},
    {60, u'['},  {61, u'~'}, {62, u']'}, {64, u'|'}, {101, u'€'},
};

constexpr int16_t kNone = -1;
constexpr int16_t kExtended = 0x100;

// Characters below 256 to their septet (kExtended marks an extension code).
constexpr std::array<int16_t, 256> MakeLatin1Table() {
  std::array<int16_t, 256> table{};
  for (auto& v : table) v = kNone;
  for (int s = 0; s < 128; ++s) {
    if (s != kGsmEscape && kDefault[s] < 256) table[kDefault[s]] = static_cast<int16_t>(s);
  }
  for (const auto& e : kExtension) {
    if (e.c < 256) table[e.c] = static_cast<int16_t>(kExtended | e.septet);
  }
  return table;
}
constexpr std::array<int16_t, 256> kLatin1 = MakeLatin1Table();

// Septet (or kExtended | septet) of any character, kNone without one.
int Lookup(char32_t c) {
  if (c < 256) return kLatin1[c];
  for (int s = 0; s < 128; ++s) {
    if (kDefault[s] == c) return s;  // the Greek capitals
  }
  for (const auto& e : kExtension) {
    if (e.c == c) return kExtended | e.septet;
  }
  return kNone;
}

}  // namespace

int CharToGsm(char32_t c) {
  const int v = Lookup(c);
  return (v != kNone && !(v & kExtended)) ? v : -1;
}

int CharToGsmExtension(char32_t c) {
  const int v = Lookup(c);
  return (v != kNone && (v & kExtended)) ? (v & 0x7F) : -1;
}

char32_t GsmToChar(uint8_t septet) {
  septet &= 0x7F;
  return septet == kGsmEscape ? U' ' : kDefault[septet];
}

char32_t GsmExtensionToChar(uint8_t septet) {
  for (const auto& e : kExtension) {
    if (e.septet == septet) return e.c;
  }
  return 0;
}

std::string TextToSeptets(std::string_view utf8, bool* fits) {
  const std::u16string units = text::ToUtf16(utf8);
  std::string out;
  out.reserve(units.size() + 8);
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    const int v = Lookup(c);
    if (v == kNone) {
      if (fits) *fits = false;
      out += static_cast<char>(kGsmUnknown);
    } else if (v & kExtended) {
      out += static_cast<char>(kGsmEscape);
      out += static_cast<char>(v & 0x7F);
    } else {
      out += static_cast<char>(v);
    }
  }
  return out;
}

std::string SeptetsToText(std::string_view septets) {
  std::u16string units;
  units.reserve(septets.size());
  for (size_t i = 0; i < septets.size(); ++i) {
    const auto s = static_cast<uint8_t>(septets[i] & 0x7F);
    if (s == kGsmEscape && i + 1 < septets.size()) {
      const auto next = static_cast<uint8_t>(septets[++i] & 0x7F);
      const char32_t ext = GsmExtensionToChar(next);
      // An escape the table does not know shows the default character.
      units += static_cast<char16_t>(ext ? ext : GsmToChar(next));
    } else {
      units += static_cast<char16_t>(GsmToChar(s));
    }
  }
  return text::ToUtf8(units);
}

}  // namespace pdu
