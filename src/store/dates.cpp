#include "store/dates.h"

#include <cstdio>

namespace {

// Month names stay English whatever the locale, so file names and records
// read the same on every machine.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm Local(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  return tm;
}

}  // namespace

std::string FormatFileDate(std::time_t when) {
  const std::tm tm = Local(when);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%s%02d", tm.tm_mday, kMonths[tm.tm_mon], (tm.tm_year + 1900) % 100);
  return buf;
}

std::string FormatRecordTime(std::time_t when) {
  const std::tm tm = Local(when);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%s-%02d %02d:%02d:%02d", tm.tm_year + 1900, kMonths[tm.tm_mon],
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string FormatGeneralDateTime(std::time_t when) {
  const std::tm tm = Local(when);
  char buf[128];
  const size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
  return std::string(buf, n);
}
