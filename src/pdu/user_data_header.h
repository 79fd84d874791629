#pragma once
// The user-data header (TS 23.040 9.2.3.24): information elements in front
// of the text when TP-UDHI is set. Only concatenation is understood; every
// other element is passed over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pdu {

// Where one part sits in a concatenated message (9.2.3.24.1 with an 8-bit
// reference, 9.2.3.24.8 with a 16-bit one).
struct Concatenation {
  uint16_t reference = 0;
  uint8_t total = 0;     // parts of the whole message, 1 or more
  uint8_t sequence = 0;  // this part, 1 to total
  bool wide_reference = false;  // the 16-bit form: reference 5 there is not reference 5 here
  bool operator==(const Concatenation&) const = default;
};

// The octets of one part's header with an 8-bit reference, its length octet
// first: 05 00 03 reference total sequence.
std::string ConcatenationHeader(uint8_t reference, uint8_t total, uint8_t sequence);

// The concatenation element among the header's elements (the octets after
// its length octet). An element whose length is not its form's, or with a
// total of 0 or a sequence of 0 or above the total, is ignored, as the
// clause asks; of several, the last counts. An element running past the end
// stops the search.
std::optional<Concatenation> FindConcatenation(std::string_view elements);

}  // namespace pdu
