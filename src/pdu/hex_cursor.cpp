/*
 * Each read checks the remaining length before touching the text, and only a successful read moves
 * at_, so a failed field leaves the cursor on its first character. Failures go through Fail, which
 * overwrites the caller's error string with the field name and the problem.
 */
#include "pdu/hex_cursor.h"

#include "pdu/hex.h"

namespace pdu {

bool HexCursor::Take(std::string_view field, size_t k, std::string_view& out) {
  if (Remaining() < k) {
    return Fail(field, "needs " + std::to_string(k) + " characters at character " +
                           std::to_string(Position()) + ", the PDU has " +
                           std::to_string(Remaining()) + " left");
  }
  out = text_.substr(at_, k);
  at_ += k;
  return true;
}

bool HexCursor::Octet(std::string_view field, uint8_t& value) {
  if (Remaining() < 2) {
    return Fail(field, "the PDU ends at character " + std::to_string(Position()));
  }
  const int hi = HexDigitValue(text_[at_]);
  const int lo = HexDigitValue(text_[at_ + 1]);
  if (hi < 0 || lo < 0) return FailNotHex(field);
  value = static_cast<uint8_t>((hi << 4) | lo);
  at_ += 2;
  return true;
}

bool HexCursor::Fail(std::string_view field, std::string_view problem) {
  *error_ = std::string(field) + ": " + std::string(problem);
  return false;
}

bool HexCursor::FailNotHex(std::string_view field) {
  // Scans forward over hex digits to find the offending character. Reaching the end means every
  // remaining character was a digit, so the text ended on a lone one.
  size_t bad = at_;
  while (bad < text_.size() && HexDigitValue(text_[bad]) >= 0) ++bad;
  if (bad == text_.size()) return Fail(field, "odd number of hex digits");
  const auto code = static_cast<unsigned>(static_cast<unsigned char>(text_[bad]));
  // Unprintable bytes are shown in hex, so a tab reads as "\x9".
  std::string shown = (code >= 0x20 && code < 0x7F) ? std::string(1, text_[bad])
                                                    : "\\x" + Hex(code);
  return Fail(field, "'" + shown + "' at character " + std::to_string(bad + 1) +
                         " is not a hex digit");
}

}  // namespace pdu
