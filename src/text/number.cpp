#include "text/number.h"

#include <cstdlib>
#include <string>

#include "text/text.h"

namespace text {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the grammar and gives the text strtod reads: the separators
// dropped, nothing else changed.
bool Normalise(std::string_view text, std::string& out) {
  const std::string t = Trim(text);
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

std::optional<double> ReadNumber(std::string_view s) {
  std::string normal;
  if (!Normalise(s, normal)) return std::nullopt;
  // The program never changes LC_NUMERIC, so the point is always ".".
  return std::strtod(normal.c_str(), nullptr);
}

}  // namespace text
