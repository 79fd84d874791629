/*
 * Completes phone numbers with a country code and strips "+" or filler from number text. Only
 * country codes are checked, for being 1 to 3 digits; numbers are only trimmed.
 */
#include "pdu/number.h"

#include "text/text.h"

namespace pdu {

namespace {

constexpr size_t kLongestLocalNumber = 8;

}  // namespace

std::string NormaliseNumber(std::string_view given, std::string_view country_code) {
  const std::string t = text::Trim(given);
  if (t.size() > kLongestLocalNumber) {
    // With "44", the 10-character "0712345678" gives "44712345678". An empty or short number
    // simply gets the code in front.
    if (t[0] == '0') return std::string(country_code) + t.substr(1);
    return t;  // international already
  }
  return std::string(country_code) + t;
}

bool NeedsCountryCode(std::string_view given) {
  const std::string t = text::Trim(given);
  if (t.find('+') != std::string::npos) return false;
  // Short-circuiting keeps an empty text from reading t[0]; it counts as local.
  return t.size() <= kLongestLocalNumber || t[0] == '0';
}

std::optional<std::string> CountryCodeDigits(std::string_view given) {
  std::string code = text::Trim(given);
  if (!code.empty() && code[0] == '+') code.erase(0, 1);
  if (code.empty() || code.size() > 3) return std::nullopt;
  for (char c : code)
    if (c < '0' || c > '9') return std::nullopt;
  return code;
}

std::string WithoutPlus(std::string_view s) { return text::ReplaceAll(s, "+", ""); }

std::string WithoutFiller(std::string_view s) { return text::ReplaceAll(s, "F", ""); }

}  // namespace pdu
