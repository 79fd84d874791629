/*
 * Text tests and integer conversion over ReadNumber and ToUtf16: IsNumericText holds exactly when
 * ConvertToInteger raises no type mismatch.
 */
#include "text/numeric.h"

#include <cmath>

#include "text/error.h"
#include "text/number.h"
#include "text/text.h"

bool IsUnicodeText(std::string_view text) {
  // Invalid UTF-8 bytes are read as Latin-1, so their values stay under 256 and never count.
  for (char16_t unit : text::ToUtf16(text))
    if (unit >= 256) return true;
  return false;
}

bool IsNumericText(std::string_view text) { return text::ReadNumber(text).has_value(); }

int64_t ConvertToInteger(std::string_view text, int64_t min, int64_t max, const char* source) {
  const auto value = text::ReadNumber(text);
  if (!value) throw ObjectError(kTypeMismatch, source, "Type mismatch");
  // The default rounding mode rounds half to even, as the platform's
  // integer conversion does.
  const double rounded = std::nearbyint(*value);
  // An exponent too large for a double, such as 1e400, reads as infinity and is reported here as
  // overflow rather than as type mismatch.
  if (!std::isfinite(rounded) || rounded < static_cast<double>(min) ||
      rounded > static_cast<double>(max))
    throw ObjectError(kOverflow, source, "Overflow");
  return static_cast<int64_t>(rounded);
}
