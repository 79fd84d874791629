#include "pdu/time_stamp.h"

#include "text/text.h"

namespace pdu {

namespace {

// Month 1 to 12 of the two month digits, 0 when they name none.
int Month(std::string_view mm) {
  if (mm.size() == 2 && mm[0] == '0' && mm[1] >= '1' && mm[1] <= '9') return mm[1] - '0';
  // Some centres write the last three months as single hex digits.
  if (mm == "10" || mm == "0A") return 10;
  if (mm == "11" || mm == "0B") return 11;
  if (mm == "12" || mm == "0C") return 12;
  return 0;
}

}  // namespace

std::string FormatTimeStamp(std::string_view digits) {
  if (digits.size() < 14) return {};
  std::string out;
  out.reserve(20);
  out += "20";
  out += digits.substr(0, 2);
  out += '-';
  if (const int month = Month(digits.substr(2, 2)); month != 0) {
    out += text::MonthAbbreviation(month);
    out += '-';
  }
  out += digits.substr(4, 2);
  out += ' ';
  out += digits.substr(6, 2);
  out += ':';
  out += digits.substr(8, 2);
  out += ':';
  out += digits.substr(10, 2);
  return out;
}

}  // namespace pdu
