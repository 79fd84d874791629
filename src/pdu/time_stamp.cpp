/*
 * Turns the fourteen swapped digits of a service-centre time stamp into display text or into
 * seconds since the epoch. FormatTimeStamp copies the digit pairs into place and translates only
 * the month. TimeStampSeconds parses each pair with TwoDigits and Month and rejects any value out
 * of its range. It then converts the date with DaysFromCivil and subtracts the zone offset.
 */
#include "pdu/time_stamp.h"

#include "pdu/hex.h"
#include "text/text.h"

namespace pdu {

namespace {

// Month 1 to 12 of the two month digits, 0 when they name none.
int Month(std::string_view mm) {
  // Example: "07" gives 7; "00" and "1A" give 0.
  if (mm.size() == 2 && mm[0] == '0' && mm[1] >= '1' && mm[1] <= '9') return mm[1] - '0';
  // Some centres write the last three months as single hex digits.
  if (mm == "10" || mm == "0A") return 10;
  if (mm == "11" || mm == "0B") return 11;
  if (mm == "12" || mm == "0C") return 12;
  return 0;
}

// The two decimal digits at `at`, or -1.
int TwoDigits(std::string_view digits, size_t at) {
  // The caller guarantees characters at `at` and `at + 1`; TimeStampSeconds checks for 14
  // characters first.
  const char hi = digits[at];
  const char lo = digits[at + 1];
  if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return -1;
  return (hi - '0') * 10 + (lo - '0');
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March so the leap day falls last, and January and February belong to
  // the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Example: 2000-03-01 gives era 5, yoe 0 and doy 0, so 5 * 146097 - 719468 = 11017 days.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::string FormatTimeStamp(std::string_view digits) {
  if (digits.size() < 14) return {};
  std::string out;
  out.reserve(20);
  out += "20";
  out += digits.substr(0, 2);
  out += '-';
  // An unknown month leaves out both the name and its dash. Example: month "13", day "14" gives
  // "2005-14 12:34:56".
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

std::optional<int64_t> TimeStampSeconds(std::string_view digits) {
  if (digits.size() < 14) return std::nullopt;
  const int year = TwoDigits(digits, 0);
  const int month = Month(digits.substr(2, 2));
  const int day = TwoDigits(digits, 4);
  const int hour = TwoDigits(digits, 6);
  const int minute = TwoDigits(digits, 8);
  const int second = TwoDigits(digits, 10);
  // The tens digit is read as hex because its bit 3 carries the sign, so digits 8 to F are valid
  // there; the units digit must be decimal.
  const int zone_tens = HexDigitValue(digits[12]);  // bit 3: the sign
  const int zone_units = digits[13] >= '0' && digits[13] <= '9' ? digits[13] - '0' : -1;
  if (year < 0 || month == 0 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || zone_tens < 0 || zone_units < 0) {
    return std::nullopt;
  }
  const int quarters = (zone_tens & 7) * 10 + zone_units;
  // Example: zone digits "21" give 21 quarters, 18900 s, subtracted to reach UTC; "83" gives -3
  // quarters, so 2700 s are added.
  const int64_t zone = int64_t{(zone_tens & 8) ? -quarters : quarters} * 15 * 60;
  return DaysFromCivil(2000 + year, month, day) * 86400 + hour * 3600 + minute * 60 + second - zone;
}

}  // namespace pdu
