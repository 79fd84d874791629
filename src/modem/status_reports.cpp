/*
 * Turns a stored SMS-STATUS-REPORT into a console line and a CSV record. HandleStatusReport prints
 * the line, then appends the record to the report log, and its result decides whether the caller
 * may delete the report. The line and the record share one recipient form and one status class
 * name, so both name the same outcome.
 */
#include "modem/status_reports.h"

#include <cstdio>
#include <ctime>

#include "console/console.h"
#include "platform/file_io.h"
#include "store/csv_record.h"
#include "store/file.h"

namespace {

// Numbers are written as received senders are, without "+"; a name stays
// as it is.
std::string Recipient(const pdu::StatusReport& report) {
  // The "+" goes only when present: "+441234" becomes "441234", and a name or a national number
  // passes unchanged.
  const std::string& value = report.recipient.value;
  return value.starts_with('+') ? value.substr(1) : value;
}

std::string StatusCode(uint8_t status) {
  char hex[8];
  // Always two upper-case hex digits: status 5 gives "0x05" and 0x40 gives "0x40", four characters
  // and the terminator within the buffer of 8.
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(status));
  return hex;
}

}  // namespace

std::string StatusReportLine(const pdu::StatusReport& report) {
  return "Report => " + Recipient(report) + " ref " + std::to_string(report.message_reference) + ": " +
         std::string(pdu::StatusClassName(pdu::ClassOfStatus(report.status))) + " (" +
         std::string(pdu::StatusReason(report.status)) + ") @ " + report.discharge_time + "\n";
}

std::string StatusReportRecord(const pdu::StatusReport& report, const std::string& device_name) {
  return CsvRecord({pdu::StatusClassName(pdu::ClassOfStatus(report.status)), Recipient(report),
                    std::to_string(report.message_reference), report.service_centre_time,
                    report.discharge_time, StatusCode(report.status), device_name});
}

bool HandleStatusReport(const pdu::StatusReport& report, const std::string& device_name) {
  Console->ConsolePrint(StatusReportLine(report));
  clsFile log;
  // True only once the append succeeded; on failure false keeps the caller from deleting a report
  // that no log holds.
  if (log.AppendTextFile(StatusReportRecord(report, device_name), LogKind::kReports)) return true;
  Console->ReportProblem(log.Problem() + "; the report stays in the memory");
  return false;
}
