#include "pdu/number.h"

#include "text/text.h"

namespace pdu {

namespace {

constexpr size_t kLongestLocalNumber = 8;

}  // namespace

std::string NormaliseNumber(std::string_view given, std::string_view country_code) {
  const std::string t = text::Trim(given);
  if (t.size() > kLongestLocalNumber) {
    if (t[0] == '0') return std::string(country_code) + t.substr(1);
    return t;  // international already
  }
  return std::string(country_code) + t;
}

std::string WithoutPlus(std::string_view s) { return text::ReplaceAll(s, "+", ""); }

std::string WithoutFiller(std::string_view s) { return text::ReplaceAll(s, "F", ""); }

}  // namespace pdu
