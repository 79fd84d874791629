#pragma once
// SMS-DELIVER PDUs as a modem lists them, built here from readable parts so
// that the reading tests do not lean on the codec they exercise.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "text/text.h"

namespace test_pdu {

constexpr int kInternational = 145;
constexpr int kNational = 129;
// +6512345678, the centre of the worked examples.
constexpr char kCentre[] = "06915621436587";

inline std::string HexOctet(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// Digits in semi-octet order, "F" filling an odd count: 123 -> 21F3.
inline std::string Swapped(std::string digits) {
  if (digits.size() % 2 != 0) digits += 'F';
  for (size_t i = 0; i < digits.size(); i += 2) std::swap(digits[i], digits[i + 1]);
  return digits;
}

// GSM default-alphabet septets for the characters these tests use; the
// extension characters go as escape + code.
inline std::string Septets(const std::string& utf8) {
  std::string out;
  for (char32_t c : text::ToUtf16(utf8)) {
    switch (c) {
      case '@': out += '\x00'; continue;
      case '$': out += '\x02'; continue;
      case '_': out += '\x11'; continue;
      case '\n': out += '\n'; continue;  // line feed: the same code
      case '^': out += "\x1b\x14"; continue;
      case '{': out += "\x1b\x28"; continue;
      case '}': out += "\x1b\x29"; continue;
      case '\\': out += "\x1b\x2f"; continue;
      case '[': out += "\x1b\x3c"; continue;
      case '~': out += "\x1b\x3d"; continue;
      case ']': out += "\x1b\x3e"; continue;
      case '|': out += "\x1b\x40"; continue;
      case u'\u20AC': out += "\x1b\x65"; continue;
      default: break;
    }
    const bool same = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::u32string_view(U" !\"#%&'()*+,-./:;<=>?").find(c) != std::u32string_view::npos;
    if (!same) throw std::invalid_argument("no septet for this character in the test helper");
    out += static_cast<char>(c);
  }
  return out;
}

// Length octet and septets packed least significant bit first.
inline std::string SevenBitUserData(const std::string& utf8) {
  const std::string septets = Septets(utf8);
  std::string hex = HexOctet(static_cast<unsigned>(septets.size()));
  uint32_t bits = 0;
  int count = 0;
  for (char s : septets) {
    bits |= static_cast<uint32_t>(s & 0x7F) << count;
    count += 7;
    while (count >= 8) {
      hex += HexOctet(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) hex += HexOctet(bits & 0xFF);
  return hex;
}

inline std::string Ucs2UserData(const std::string& utf8) {
  const std::u16string units = text::ToUtf16(utf8);
  std::string hex = HexOctet(static_cast<unsigned>(units.size() * 2));
  for (char16_t u : units) hex += HexOctet(u >> 8) + HexOctet(u & 0xFF);
  return hex;
}

struct Deliver {
  std::string sender;  // digits
  int type = kInternational;
  std::string text;
  bool ucs2 = false;
  std::string stamp = "260314091530";  // yyMMddhhmmss: 2026-Mar-14 09:15:30
};

// Centre, first octet 04, sender, PID 00, DCS, time stamp, user data.
inline std::string DeliverPdu(const Deliver& d) {
  return std::string(kCentre) + "04" + HexOctet(static_cast<unsigned>(d.sender.size())) +
         HexOctet(static_cast<unsigned>(d.type)) + Swapped(d.sender) + "00" + (d.ucs2 ? "08" : "00") +
         Swapped(d.stamp + "00") + (d.ucs2 ? Ucs2UserData(d.text) : SevenBitUserData(d.text));
}

}  // namespace test_pdu
