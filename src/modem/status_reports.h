#pragma once
// What a read does with an SMS-STATUS-REPORT it finds stored, whatever the
// reaction: one console line, one record in the day's report log
// (logs/Reports_<ddmmmyy>.txt), and only then may the report be deleted.
#include <string>

#include "pdu/status_report.h"

// "Report => <recipient> ref <mr>: <Delivered|Pending|Failed> (<reason>) @
// <discharge time>", with its line end.
std::string StatusReportLine(const pdu::StatusReport& report);

// The record's fields: the class, the recipient, the reference, the
// centre's time, the discharge time, the status as "0x" and two hex digits,
// the device name.
std::string StatusReportRecord(const pdu::StatusReport& report, const std::string& device_name);

// Prints the line and appends the record. True when the record is in the
// log, so the report may be deleted; otherwise stderr says which file could
// not be written and why.
bool HandleStatusReport(const pdu::StatusReport& report, const std::string& device_name);
