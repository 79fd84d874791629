#pragma once
// The one number grammar of the program: option values, menu answers and
// numbers stored in the profile all read alike.
#include <optional>
#include <string_view>

namespace text {

// The value of a numeric text, or nullopt when the text is not one. Spaces
// around it are ignored; then an optional sign, digits with "," thousands
// separators (after a digit, before the point; dropped), at most one
// decimal point, at least one digit, and an optional exponent ("e" or "E",
// optional sign, digits). A value too large for a double reads as
// +/-infinity, so the caller decides between out of range and not a number.
std::optional<double> ReadNumber(std::string_view s);

}  // namespace text
