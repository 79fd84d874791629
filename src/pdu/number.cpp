#include "pdu/number.h"

#include "store/settings.h"
#include "text/text.h"

namespace pdu {

namespace {

constexpr size_t kLongestLocalNumber = 8;

std::string Without(std::string_view s, char drop) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    if (c != drop) out += c;
  }
  return out;
}

}  // namespace

std::string NormaliseNumber(std::string_view given, std::string_view country_code) {
  const std::string t = text::Trim(given);
  if (t.size() > kLongestLocalNumber) {
    if (t[0] == '0') return std::string(country_code) + t.substr(1);
    return t;
  }
  return std::string(country_code) + t;
}

std::string GetCountryCode() { return clsSettings().CountryCode(); }

std::string WithoutPlus(std::string_view s) { return Without(s, '+'); }

std::string WithoutFiller(std::string_view s) { return Without(s, 'F'); }

}  // namespace pdu
