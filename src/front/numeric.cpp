// The numeric test and conversions that the option parser and the menus
// share.
#include "front/numeric.h"

#include <cmath>

#include "front/cmdline.h"
#include "platform/error.h"
#include "text/number.h"

bool IsNumericText(std::string_view text) { return text::ReadNumber(text).has_value(); }

int64_t ConvertToInteger(std::string_view text, int64_t min, int64_t max, const char* source) {
  const auto value = text::ReadNumber(text);
  if (!value) throw ObjectError(kTypeMismatch, source, "Type mismatch");
  // The default rounding mode rounds half to even, as the platform's
  // integer conversion does.
  const double rounded = std::nearbyint(*value);
  if (!std::isfinite(rounded) || rounded < static_cast<double>(min) ||
      rounded > static_cast<double>(max))
    throw ObjectError(kOverflow, source, "Overflow");
  return static_cast<int64_t>(rounded);
}
