#pragma once
// Phone numbers as the codec stores them: digit text completed with a
// country code that the caller gives.
#include <optional>
#include <string>
#include <string_view>

namespace pdu {

// The number given by the user, trimmed of spaces and completed with
// `country_code`: a national number of more than 8 characters loses its
// leading "0", and one of 8 characters or fewer is taken as local. No
// character is checked or removed.
std::string NormaliseNumber(std::string_view given, std::string_view country_code);

// True when the number given, trimmed, only reaches anyone with a country
// code put in front: no "+", and either local (8 characters or fewer) or
// national (a leading "0"). Such a number, with no country code to hand,
// goes out as typed.
bool NeedsCountryCode(std::string_view given);

// A country code as it may be stored: 1 to 3 digits, blanks around it and
// one leading "+" dropped ("+44" gives "44"); nullopt for anything else.
std::optional<std::string> CountryCodeDigits(std::string_view given);

// The text without any "+".
std::string WithoutPlus(std::string_view s);

// The text without any uppercase "F" (the filler of an odd-length number).
std::string WithoutFiller(std::string_view s);

}  // namespace pdu
