#pragma once
// The service-centre time stamp as display text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pdu {

// From the 14 swapped digits YYMMDDhhmmsszz: "20YY-Mon-DD hh:mm:ss". The
// month text is left out for a month it does not know; the zone is dropped
// and no value is checked. Fewer than 14 characters give the empty text.
std::string FormatTimeStamp(std::string_view digits);

// The same digits as seconds since 1970-01-01 00:00 UTC, the zone (quarter
// hours, the sign in bit 3 of its first digit; TS 23.040 9.2.3.11) taken
// off, so that stamps of different centres compare. nullopt when a field
// is not a number in its range.
std::optional<int64_t> TimeStampSeconds(std::string_view digits);

}  // namespace pdu
