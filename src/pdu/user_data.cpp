/*
 * Reads and writes the user-data length and the user data. DecodeUserData picks the UCS2 or the
 * 7-bit path. Each path reads any header only for its concatenation element, checks the declared
 * length against what the PDU holds, and decodes the text up to the end of the PDU. AppendUserData
 * writes the length, the header octets and the text, adding fill bits so that 7-bit text starts on
 * a septet boundary. HeaderSeptets gives both directions the same rounding.
 */
#include "pdu/user_data.h"

#include "pdu/gsm_alphabet.h"
#include "pdu/hex.h"
#include "pdu/septets.h"
#include "pdu/ucs2.h"

namespace pdu {

namespace {

// Septets a header of this many octets takes, with its fill bits (9.2.3.24).
size_t HeaderSeptets(size_t header_octets) { return (header_octets * 8 + 6) / 7; }

bool FailShort(HexCursor& in, size_t declared, std::string_view unit, size_t held) {
  return in.Fail("user data", "the length says " + std::to_string(declared) + " " + std::string(unit) +
                                  ", the PDU holds " + std::to_string(held));
}

// UCS2: the length counts octets, the header's included.
bool DecodeUcs2(HexCursor in, bool has_header, UserData& out) {
  std::string_view length_chars, header;
  if (!in.Take("user-data length", 2, length_chars)) return false;
  uint32_t length;
  if (!ParseHex(length_chars, length)) {
    return in.Fail("user-data length", "'" + std::string(length_chars) + "' is not hex");
  }
  // The cursor is a copy, so the caller's cursor stays before the length octet. held counts every
  // octet after the length octet, header included, just as the length does.
  const size_t held = in.Remaining() / 2;
  if (has_header) {
    uint8_t header_length;
    if (!in.Octet("user-data header length", header_length)) return false;
    if (!in.Take("user-data header", 2u * header_length, header)) return false;
  }
  // The check comes after the header read, so a header that runs past the end is reported first.
  if (held < length) return FailShort(in, length, "octets", held);
  std::string elements;
  // A header that is not hex is passed over like any header it does not read.
  if (has_header && HexToBytes(header, elements)) out.concatenation = FindConcatenation(elements);
  if (!DecodeUCS2Hex(in.Rest(), out.text)) return in.FailNotHex("user data");
  return true;
}

// 7-bit: the length counts septets, the header's and its fill bits included.
bool DecodeGsm7(HexCursor in, uint8_t length, bool has_header, UserData& out) {
  std::string octets;
  if (!HexToBytes(in.Rest(), octets)) return in.FailNotHex("user data");
  // An empty length with no data is valid and gives empty text.
  if (octets.empty()) {
    if (length != 0) {
      return in.Fail("user data", "the length says " + std::to_string(length) +
                                      " septets, but the PDU ends at character " +
                                      std::to_string(in.Position()));
    }
    out.text.clear();
    return true;
  }
  // Counted from the octets held rather than from the length octet, so data longer than it
  // declares decodes whole.
  const size_t septets = SeptetCount(octets.size(), length);
  size_t header_septets = 0;
  if (has_header) {
    // The first octet is the header's own length octet, which is why one is added to it.
    const size_t header_octets = 1u + static_cast<uint8_t>(octets[0]);
    if (header_octets > octets.size()) {
      return in.Fail("user-data header", "its " + std::to_string(header_octets) +
                                             " octets run past the " +
                                             std::to_string(octets.size()) + " of the user data");
    }
    header_septets = HeaderSeptets(header_octets);
    out.concatenation = FindConcatenation(std::string_view(octets).substr(1, header_octets - 1));
  }
  // Only whole septets of text count: a header-only part may leave out the
  // octet that would hold nothing but fill bits.
  const size_t bits = octets.size() * 8;
  // Example: a 6-octet header in 140 octets leaves 1120 - 49 = 1071 bits, which is 153 septets of
  // text.
  const size_t text_held = bits > header_septets * 7 ? (bits - header_septets * 7) / 7 : 0;
  const size_t text_declared = length > header_septets ? length - header_septets : 0;
  if (text_declared > text_held) return FailShort(in, length, "septets", header_septets + text_held);
  if (header_septets >= septets) {
    out.text.clear();
    return true;
  }
  // Skipping header_septets * 7 bits passes over both the header and its fill bits.
  out.text = SeptetsToText(UnpackSeptets(octets, septets - header_septets, header_septets * 7));
  return true;
}

}  // namespace

bool DecodeUserData(HexCursor& in, bool ucs2, bool has_header, UserData& out) {
  out.concatenation.reset();
  if (ucs2) return DecodeUcs2(in, has_header, out);
  uint8_t length;
  if (!in.Octet("user-data length", length)) return false;
  return DecodeGsm7(in, length, has_header, out);
}

void AppendUserData(std::string& out, std::string_view header, std::string_view text, bool ucs2) {
  if (ucs2) {
    const std::string units = EncodeUCS2Hex(text);
    // Here units holds hex, so half its size is the text's octet count, which the header's octets
    // are added to.
    AppendHexField(out, static_cast<uint32_t>(header.size() + units.size() / 2));
    AppendHexBytes(out, header);
    out += units;
    return;
  }
  const std::string septets = TextToSeptets(text);
  const size_t header_septets = header.empty() ? 0 : HeaderSeptets(header.size());
  AppendHexField(out, static_cast<uint32_t>(header_septets + septets.size()));
  AppendHexBytes(out, header);
  // Example: a 6-octet header takes 7 septets, so 49 - 48 = 1 fill bit; an empty header gives 0.
  AppendPackedHex(out, septets, static_cast<unsigned>(header_septets * 7 - header.size() * 8));
}

}  // namespace pdu
