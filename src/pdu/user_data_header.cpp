/*
 * Builds and reads the concatenation element of a user-data header. ConcatenationHeader writes the
 * six octets of the form with an 8-bit reference. FindConcatenation walks the elements as id,
 * length and data. It keeps the last concatenation element whose length fits its form and whose
 * total and sequence agree with each other.
 */
#include "pdu/user_data_header.h"

namespace pdu {

namespace {

constexpr uint8_t kConcatenation8 = 0x00;   // 9.2.3.24.1
constexpr uint8_t kConcatenation16 = 0x08;  // 9.2.3.24.8
constexpr size_t kConcatenation8Length = 3;
constexpr size_t kConcatenation16Length = 4;

uint8_t At(std::string_view octets, size_t i) { return static_cast<uint8_t>(octets[i]); }

}  // namespace

std::string ConcatenationHeader(uint8_t reference, uint8_t total, uint8_t sequence) {
  return std::string{0x05, static_cast<char>(kConcatenation8), static_cast<char>(kConcatenation8Length),
                     static_cast<char>(reference), static_cast<char>(total),
                     static_cast<char>(sequence)};
}

std::optional<Concatenation> FindConcatenation(std::string_view elements) {
  std::optional<Concatenation> found;
  size_t at = 0;
  // Each element needs at least its id and length octets.
  while (at + 2 <= elements.size()) {
    const uint8_t id = At(elements, at);
    const size_t length = At(elements, at + 1);
    const std::string_view data = elements.substr(at + 2);
    if (data.size() < length) break;
    // The cursor moves past the whole element before it is judged, so `continue` skips that
    // element cleanly.
    at += 2 + length;

    Concatenation c;
    if (id == kConcatenation8 && length == kConcatenation8Length) {
      c.reference = At(data, 0);
      c.total = At(data, 1);
      c.sequence = At(data, 2);
    } else if (id == kConcatenation16 && length == kConcatenation16Length) {
      // The reference is big-endian. Example: data 12 34 03 01 gives reference 0x1234, total 3 and
      // sequence 1.
      c.reference = static_cast<uint16_t>(At(data, 0) << 8 | At(data, 1));
      c.total = At(data, 2);
      c.sequence = At(data, 3);
      c.wide_reference = true;
    } else {
      continue;
    }
    // A part numbered above its total, or a zero in either field, leaves any earlier find in
    // place.
    if (c.total != 0 && c.sequence != 0 && c.sequence <= c.total) found = c;
  }
  return found;
}

}  // namespace pdu
