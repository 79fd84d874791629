/*
 * Turns a time into the logs' date texts, always in local time. The file date and record time use
 * English month abbreviations; the general form follows the locale.
 */
#include "store/dates.h"

#include <cstdio>
#include <string_view>

#include "text/text.h"

namespace {

std::tm Local(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  return tm;
}

// English whatever the locale.
std::string_view Month(const std::tm& tm) { return text::MonthAbbreviation(tm.tm_mon + 1); }

}  // namespace

std::string FormatFileDate(std::time_t when) {
  const std::tm tm = Local(when);
  char buf[16];
  const std::string_view month = Month(tm);
  std::snprintf(buf, sizeof buf, "%02d%.*s%02d", tm.tm_mday, static_cast<int>(month.size()), month.data(),
                (tm.tm_year + 1900) % 100);
  return buf;
}

std::string FormatRecordTime(std::time_t when) {
  const std::tm tm = Local(when);
  char buf[48];
  const std::string_view month = Month(tm);
  std::snprintf(buf, sizeof buf, "%04d-%.*s-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                static_cast<int>(month.size()), month.data(), tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string FormatGeneralDateTime(std::time_t when) {
  const std::tm tm = Local(when);
  char buf[128];
  // strftime returns 0 when the text would not fit the buffer, which gives an empty string.
  const size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
  return std::string(buf, n);
}
