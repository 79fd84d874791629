// The numeric test and conversions that the option parser and the menus
// share.
#include "front/numeric.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>

#include "front/cmdline.h"
#include "platform/error.h"
#include "text/text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the number grammar and gives the text strtod understands: sign,
// digits with thousands separators (dropped), one decimal point, exponent.
bool Normalise(std::string_view text, std::string& out) {
  const std::string t = text::Trim(text);
  size_t i = 0;
  out.clear();
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (IsDigit(c)) {
      digits = true;
      out += c;
    } else if (c == ',' && !point && digits) {
      continue;  // thousands separator
    } else if (c == '.' && !point) {
      point = true;
      out += c;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
    bool exp_digits = false;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
      exp_digits = true;
      out += t[i];
    }
    if (!exp_digits) return false;
  }
  return i == t.size();
}

}  // namespace

bool IsNumericText(std::string_view text) {
  std::string normal;
  return Normalise(text, normal);
}

int64_t ConvertToInteger(std::string_view text, int64_t min, int64_t max, const char* source) {
  std::string normal;
  if (!Normalise(text, normal)) throw ObjectError(kTypeMismatch, source, "Type mismatch");
  const double value = std::strtod(normal.c_str(), nullptr);
  // Rounds half to even, as the platform's integer conversion does.
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  if (!std::isfinite(rounded) || rounded < static_cast<double>(min) ||
      rounded > static_cast<double>(max))
    throw ObjectError(kOverflow, source, "Overflow");
  return static_cast<int64_t>(rounded);
}
