#include "store/csv_record.h"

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

std::string CsvField(std::string_view field) {
  std::string quoted;
  quoted.reserve(field.size() + 2);
  quoted += '"';
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvRecord(std::initializer_list<std::string_view> fields) { return JoinFields(fields); }

std::string CsvRecord(const std::vector<std::string>& fields) { return JoinFields(fields); }
