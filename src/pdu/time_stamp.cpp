#include "pdu/time_stamp.h"

namespace pdu {

namespace {

std::string_view MonthText(std::string_view mm) {
  static constexpr std::string_view kMonths[] = {"Jan-", "Feb-", "Mar-", "Apr-", "May-", "Jun-",
                                                 "Jul-", "Aug-", "Sep-", "Oct-", "Nov-", "Dec-"};
  if (mm.size() == 2 && mm[0] == '0' && mm[1] >= '1' && mm[1] <= '9') return kMonths[mm[1] - '1'];
  // Some centres write the last three months as single hex digits.
  if (mm == "10" || mm == "0A") return kMonths[9];
  if (mm == "11" || mm == "0B") return kMonths[10];
  if (mm == "12" || mm == "0C") return kMonths[11];
  return {};
}

}  // namespace

std::string FormatTimeStamp(std::string_view digits) {
  if (digits.size() < 14) return {};
  std::string out;
  out.reserve(20);
  out += "20";
  out += digits.substr(0, 2);
  out += '-';
  out += MonthText(digits.substr(2, 2));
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
