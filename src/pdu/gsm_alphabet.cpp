#include "pdu/gsm_alphabet.h"

#include <array>
#include <cstring>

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

namespace {

// Appends the septets of one character.
void AppendSeptets(char32_t c, char*& out, bool* fits) {
  const int v = Lookup(c);
  if (v == kNone) {
    if (fits) *fits = false;
    *out++ = static_cast<char>(kGsmUnknown);
  } else if (v & kExtended) {
    *out++ = static_cast<char>(kGsmEscape);
    *out++ = static_cast<char>(v & 0x7F);
  } else {
    *out++ = static_cast<char>(v);
  }
}

// UTF-8 of every default and extension character, so that decoding is a
// copy per septet.
struct Utf8Char {
  char bytes[4];
  uint8_t size;
};
struct Utf8Tables {
  Utf8Char main[128];
  Utf8Char extension[128];  // size 0: no extension character
};

Utf8Char ToUtf8Char(char32_t c) {
  const std::string s = text::ToUtf8(std::u16string(1, static_cast<char16_t>(c)));
  Utf8Char out{};
  for (size_t i = 0; i < s.size() && i < sizeof out.bytes; ++i) out.bytes[i] = s[i];
  out.size = static_cast<uint8_t>(s.size());
  return out;
}

const Utf8Tables& Utf8() {
  static const Utf8Tables tables = [] {
    Utf8Tables t{};
    for (uint8_t s = 0; s < 128; ++s) {
      t.main[s] = ToUtf8Char(GsmToChar(s));
      const char32_t ext = GsmExtensionToChar(s);
      if (ext) t.extension[s] = ToUtf8Char(ext);
    }
    return t;
  }();
  return tables;
}

// Copies all four bytes (the buffer has room) and moves on by the size.
void Append(const Utf8Char& c, char*& out) {
  std::memcpy(out, c.bytes, sizeof c.bytes);
  out += c.size;
}

}  // namespace

std::string TextToSeptets(std::string_view utf8, bool* fits) {
  // At most two septets (an escape pair) per byte of input.
  std::string out(2 * utf8.size(), '\0');
  char* p = out.data();
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ++i;  // ASCII, the common case, without the call
    } else {
      c = text::NextCodePoint(utf8, i);
    }
    AppendSeptets(c, p, fits);
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

std::string SeptetsToText(std::string_view septets) {
  const Utf8Tables& utf8 = Utf8();
  // No character here needs 4 bytes; the 4 spare ones take Append's copy.
  std::string out(3 * septets.size() + 4, '\0');
  char* p = out.data();
  for (size_t i = 0; i < septets.size(); ++i) {
    const auto s = static_cast<uint8_t>(septets[i] & 0x7F);
    if (s == kGsmEscape && i + 1 < septets.size()) {
      const auto next = static_cast<uint8_t>(septets[++i] & 0x7F);
      // An escape the table does not know shows the default character.
      Append(utf8.extension[next].size ? utf8.extension[next] : utf8.main[next], p);
    } else {
      Append(utf8.main[s], p);
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

}  // namespace pdu
