/*
 * Builds quoted log records: CsvField quotes one field, and both CsvRecord overloads join quoted
 * fields with commas through one template.
 */
#include "store/csv_record.h"

#include "text/text.h"

namespace {

template <typename Fields>
std::string JoinFields(const Fields& fields) {
  std::string record;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) record += ',';
    record += CsvField(field);
    first = false;
  }
  return record;
}

}  // namespace

// a"b becomes "a""b", and an empty field becomes "".
std::string CsvField(std::string_view field) { return '"' + text::ReplaceAll(field, "\"", "\"\"") + '"'; }

std::string CsvRecord(std::initializer_list<std::string_view> fields) { return JoinFields(fields); }

std::string CsvRecord(const std::vector<std::string>& fields) { return JoinFields(fields); }
