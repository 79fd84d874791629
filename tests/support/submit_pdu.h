#pragma once
// A reference decoder for the SMS-SUBMIT PDUs that the program hands the
// modem (TS 23.040 9.2.2.2), written apart from the codec so the sending
// tests do not check the codec against itself: the first octet's flags, the
// destination, the concatenation header and the text.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/deliver_pdu.h"
#include "text/text.h"

namespace test_pdu {

struct Submit {
  unsigned first_octet = 0;
  bool status_report_request = false;  // TP-SRR, bit 5
  std::string destination;             // digits as they stand
  bool ucs2 = false;
  std::optional<Part> part;  // from a concatenation header
  std::string text;          // UTF-8, after the header
};

inline std::vector<unsigned> OctetsOf(const std::string& hex) {
  std::vector<unsigned> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(std::stoul(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The character of a GSM septet (and of an escape pair), for the characters
// Septets() knows.
inline std::string CharacterOf(unsigned septet, bool escaped) {
  for (const char* c : {"@", "$", "_", "^", "{", "}", "\\", "[", "~", "]", "|", "\u20AC"}) {
    const std::string code = Septets(c);
    if (escaped ? code.size() == 2 && static_cast<unsigned>(code[1]) == septet
                : code.size() == 1 && static_cast<unsigned>(code[0]) == septet) {
      return c;
    }
  }
  // The rest that Septets() knows stand for themselves.
  const std::string same(1, static_cast<char>(septet));
  if (!escaped && septet >= 0x20 && septet < 0x7F) {
    try {
      if (Septets(same) == same) return same;
    } catch (const std::invalid_argument&) {
    }
  }
  throw std::invalid_argument("septet not known to the test decoder");
}

inline Submit DecodeSubmit(const std::string& hex) {
  const std::vector<unsigned> o = OctetsOf(hex);
  size_t at = 1 + o.at(0);  // past the centre field
  Submit s;
  s.first_octet = o.at(at++);
  if ((s.first_octet & 0x03) != 0x01) throw std::invalid_argument("not an SMS-SUBMIT");
  s.status_report_request = (s.first_octet & 0x20) != 0;
  ++at;  // TP-MR: the modem sets it
  const unsigned digits = o.at(at++);
  ++at;  // type of address
  for (unsigned i = 0; i < (digits + 1) / 2; ++i, ++at) {
    s.destination += static_cast<char>('0' + (o.at(at) & 0x0F));
    if ((o.at(at) >> 4) != 0x0F) s.destination += static_cast<char>('0' + (o.at(at) >> 4));
  }
  ++at;  // TP-PID
  s.ucs2 = (o.at(at++) & 0x0C) == 0x08;
  const unsigned vpf = (s.first_octet >> 3) & 0x03;
  at += vpf == 0 ? 0 : vpf == 2 ? 1 : 7;
  const unsigned length = o.at(at++);
  const std::vector<unsigned> data(o.begin() + static_cast<long>(at), o.end());

  size_t header_octets = 0;
  if (s.first_octet & 0x40) {
    header_octets = 1 + data.at(0);
    for (size_t i = 1; i < header_octets; i += 2 + data.at(i + 1)) {
      if (data.at(i) == 0x00) s.part = Part{data.at(i + 2), data.at(i + 3), data.at(i + 4), false};
      if (data.at(i) == 0x08)
        s.part = Part{data.at(i + 2) << 8 | data.at(i + 3), data.at(i + 4), data.at(i + 5), true};
    }
  }
  if (s.ucs2) {
    std::u16string units;
    for (size_t i = header_octets; i + 1 < length; i += 2)
      units += static_cast<char16_t>(data.at(i) << 8 | data.at(i + 1));
    s.text = text::ToUtf8(units);
    return s;
  }
  // Septets start at the first septet boundary after the header.
  const size_t skip = (header_octets * 8 + 6) / 7;
  bool escaped = false;
  for (size_t k = skip; k < length; ++k) {
    const size_t bit = k * 7;
    const unsigned pair = data.at(bit / 8) | (bit / 8 + 1 < data.size() ? data[bit / 8 + 1] << 8 : 0);
    const unsigned septet = (pair >> (bit % 8)) & 0x7F;
    if (septet == 0x1B && !escaped) {
      escaped = true;
      continue;
    }
    s.text += CharacterOf(septet, escaped);
    escaped = false;
  }
  return s;
}

// The text of a concatenated message from its submits, each part put in
// its place by its header; "" when a part is missing or the parts disagree.
inline std::string JoinSubmits(const std::vector<std::string>& pdus) {
  std::vector<std::string> pieces(pdus.size());
  for (const std::string& pdu : pdus) {
    const Submit s = DecodeSubmit(pdu);
    if (!s.part || s.part->total != pdus.size() || s.part->sequence < 1 || s.part->sequence > pdus.size() ||
        !pieces[s.part->sequence - 1].empty()) {
      return "";
    }
    pieces[s.part->sequence - 1] = s.text;
  }
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

}  // namespace test_pdu
