#pragma once
// Phone numbers as the codec stores them: digit text completed with the
// country code from the settings store.
#include <string>
#include <string_view>

namespace pdu {

// The number given by the user, trimmed of spaces and completed with the
// country code (GetCountryCode, read only when it is used): a national
// number of more than 8 characters loses its leading "0", and one of 8
// characters or fewer is taken as local. No character is checked or
// removed.
std::string NormaliseNumber(std::string_view given);

// CountryCode of section Defaults, read afresh at every call ("" when absent)
// so that a code changed during the run counts at once.
std::string GetCountryCode();

// The text without any "+".
std::string WithoutPlus(std::string_view s);

// The text without any uppercase "F" (the filler of an odd-length number).
std::string WithoutFiller(std::string_view s);

}  // namespace pdu
