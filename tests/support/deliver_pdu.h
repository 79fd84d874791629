#pragma once
// SMS-DELIVER, stored SMS-SUBMIT and SMS-STATUS-REPORT PDUs as a modem
// lists them, built here from readable parts so that the reading tests do
// not lean on the codec they exercise. A deliver may be one part of a
// concatenated message.
#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

// Bits packed least significant first into octets, as TS 23.038 packs
// septets: octets of a header go in as 8 bits each, then the fill bits.
class BitPacker {
 public:
  void Put(unsigned value, int bits) {
    bits_ |= static_cast<uint64_t>(value & ((1u << bits) - 1)) << count_;
    count_ += bits;
    while (count_ >= 8) {
      hex_ += HexOctet(bits_ & 0xFF);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::string Finish() {
    if (count_ > 0) hex_ += HexOctet(bits_ & 0xFF);
    count_ = 0;
    return hex_;
  }

 private:
  uint64_t bits_ = 0;
  int count_ = 0;
  std::string hex_;
};

// The place of one part in a concatenated message: the header 05 00 03
// reference total sequence, or with a 16-bit reference 06 08 04 ref ref
// total sequence.
struct Part {
  unsigned reference = 0;
  unsigned total = 0;
  unsigned sequence = 0;
  bool wide = false;
};

// The user-data header of a part as octets, its length octet first.
inline std::vector<unsigned> HeaderOctets(const Part& p) {
  if (p.wide) return {6, 8, 4, (p.reference >> 8) & 0xFF, p.reference & 0xFF, p.total, p.sequence};
  return {5, 0, 3, p.reference & 0xFF, p.total, p.sequence};
}

// Length octet, the header (if any), the fill bits and the septets.
inline std::string SevenBitUserData(const std::string& utf8, const std::vector<unsigned>& header = {}) {
  const std::string septets = Septets(utf8);
  const size_t header_bits = header.size() * 8;
  const size_t fill = (7 - header_bits % 7) % 7;
  BitPacker packer;
  for (unsigned octet : header) packer.Put(octet, 8);
  packer.Put(0, static_cast<int>(fill));
  for (char s : septets) packer.Put(static_cast<unsigned>(s & 0x7F), 7);
  return HexOctet(static_cast<unsigned>((header_bits + fill) / 7 + septets.size())) + packer.Finish();
}

inline std::string Ucs2UserData(const std::string& utf8, const std::vector<unsigned>& header = {}) {
  const std::u16string units = text::ToUtf16(utf8);
  std::string hex = HexOctet(static_cast<unsigned>(header.size() + units.size() * 2));
  for (unsigned octet : header) hex += HexOctet(octet);
  for (char16_t u : units) hex += HexOctet(u >> 8) + HexOctet(u & 0xFF);
  return hex;
}

// A centre time stamp (yyMMddhhmmss, zone 00) for a moment, in UTC.
inline std::string StampOf(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  char digits[16];
  std::strftime(digits, sizeof digits, "%y%m%d%H%M%S", &tm);
  return digits;
}

struct Deliver {
  std::string sender;  // digits
  int type = kInternational;
  std::string text;
  bool ucs2 = false;
  std::string stamp = "260314091530";  // yyMMddhhmmss: 2026-Mar-14 09:15:30
  std::optional<Part> part = std::nullopt;  // with TP-UDHI and the concatenation header
};

// Centre, first octet 04 (44 with a header), sender, PID 00, DCS, time
// stamp, user data.
inline std::string DeliverPdu(const Deliver& d) {
  const std::vector<unsigned> header = d.part ? HeaderOctets(*d.part) : std::vector<unsigned>{};
  return std::string(kCentre) + (d.part ? "44" : "04") + HexOctet(static_cast<unsigned>(d.sender.size())) +
         HexOctet(static_cast<unsigned>(d.type)) + Swapped(d.sender) + "00" + (d.ucs2 ? "08" : "00") +
         Swapped(d.stamp + "00") + (d.ucs2 ? Ucs2UserData(d.text, header) : SevenBitUserData(d.text, header));
}

// What the service centre says of a message sent with TP-SRR set.
struct Report {
  unsigned reference = 0;  // TP-MR of the message reported on
  std::string recipient;   // digits, or the name for an alphanumeric one
  int type = kInternational;
  std::string stamp = "260314091530";      // the centre's time stamp
  std::string discharge = "260314091645";  // 2026-Mar-14 09:16:45
  unsigned status = 0;
};

// Centre, first octet 06 (TP-MTI 10, TP-MMS), TP-MR, TP-RA, TP-SCTS, TP-DT,
// TP-ST; no TP-PI.
inline std::string StatusReportPdu(const Report& r) {
  return std::string(kCentre) + "06" + HexOctet(r.reference) +
         HexOctet(static_cast<unsigned>(r.recipient.size())) + HexOctet(static_cast<unsigned>(r.type)) +
         Swapped(r.recipient) + Swapped(r.stamp + "00") + Swapped(r.discharge + "00") + HexOctet(r.status);
}

// An SMS-SUBMIT as a modem keeps an outgoing message or draft: no centre
// ("00"), first octet 11, reference 00, recipient, PID 00, DCS 00, validity
// FF, 7-bit user data.
inline std::string SubmitPdu(const std::string& to, const std::string& text) {
  return "001100" + HexOctet(static_cast<unsigned>(to.size())) + HexOctet(kInternational) + Swapped(to) +
         "0000FF" + SevenBitUserData(text);
}

}  // namespace test_pdu
