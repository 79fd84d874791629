#pragma once
// The text predicates and the number conversion that every layer shares:
// one number grammar (text/number.h) behind them.
#include <cstdint>
#include <string_view>

// True when any character has a UTF-16 code of 256 or more.
bool IsUnicodeText(std::string_view text);
// True when the text, blanks at both ends ignored, reads as a number: sign,
// digits with at most one decimal point and thousands separators, exponent.
bool IsNumericText(std::string_view text);

constexpr uint32_t kOverflow = 6;

// Converts a numeric text (IsNumericText) to an integer in [min, max],
// rounding a fraction half to even. Raises ObjectError when the text is not
// numeric (type mismatch) or the value does not fit (overflow).
int64_t ConvertToInteger(std::string_view text, int64_t min, int64_t max, const char* source);
