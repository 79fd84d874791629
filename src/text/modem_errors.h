#pragma once
// The modem's numbered error results in words, so a user reads "SIM not
// inserted" rather than a number to look up. One table for every caller.
//   +CMS ERROR (message service): the network's causes below 128 that modems
//   pass through, the modem's own codes 300-340, 500, and 512-520, the first
//   of the manufacturers' own codes.
//   +CME ERROR (mobile equipment): the general codes 0-32, 100, and the
//   packet-service codes 103-150 that modems use.
#include <string_view>

namespace text {

// "" for a code the table does not hold.
std::string_view CmsErrorMeaning(int code);
std::string_view CmeErrorMeaning(int code);

// The meaning of an error result line ("+CME ERROR: 10", "+CMS ERROR: 500",
// blanks around the number allowed); "" for any other line, an unknown code,
// or a code already given in words (verbose error results).
std::string_view ErrorLineMeaning(std::string_view line);

}  // namespace text
