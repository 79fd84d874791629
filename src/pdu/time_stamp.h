#pragma once
// The service-centre time stamp as display text.
#include <string>
#include <string_view>

namespace pdu {

// From the 14 swapped digits YYMMDDhhmmsszz: "20YY-Mon-DD hh:mm:ss". The
// month text is left out for a month it does not know; the zone is dropped
// and no value is checked. Fewer than 14 characters give the empty text.
std::string FormatTimeStamp(std::string_view digits);

}  // namespace pdu
