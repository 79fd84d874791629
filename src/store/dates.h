#pragma once
// The date and time texts of the log files and the console lines.
#include <ctime>
#include <string>

// "ddmmmyy" for log file names: 5 March 2006 gives 05Mar06.
std::string FormatFileDate(std::time_t when);
// "yyyy-mmm-dd hh:mm:ss" for log records: 2005-Dec-11 18:15:00.
std::string FormatRecordTime(std::time_t when);
// The locale's general date and time, for console lines.
std::string FormatGeneralDateTime(std::time_t when);
