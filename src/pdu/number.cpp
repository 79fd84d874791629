#include "pdu/number.h"

#include "store/settings.h"
#include "text/text.h"

namespace pdu {

namespace {

constexpr size_t kLongestLocalNumber = 8;

}  // namespace

std::string NormaliseNumber(std::string_view given) {
  const std::string t = text::Trim(given);
  if (t.size() > kLongestLocalNumber) {
    if (t[0] == '0') return GetCountryCode() + t.substr(1);
    return t;  // international already: no profile read
  }
  return GetCountryCode() + t;
}

std::string GetCountryCode() { return clsSettings().CountryCode(); }

std::string WithoutPlus(std::string_view s) { return text::ReplaceAll(s, "+", ""); }

std::string WithoutFiller(std::string_view s) { return text::ReplaceAll(s, "F", ""); }

}  // namespace pdu
