#pragma once
#include <cstdint>
#include <string_view>

constexpr uint32_t kOverflow = 6;

// Converts a numeric text (IsNumericText) to an integer in [min, max],
// rounding a fraction half to even. Raises ObjectError when the text is not
// numeric (type mismatch) or the value does not fit (overflow).
int64_t ConvertToInteger(std::string_view text, int64_t min, int64_t max, const char* source);
