#pragma once
// One record of the log files: every field in double quotes, fields separated
// by commas, a double quote inside a field doubled. A field may hold any
// text (quotes, commas, line breaks) and still reads back as one field.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// "field" with every " inside doubled.
std::string CsvField(std::string_view field);
// The quoted fields joined by commas, without a line end.
std::string CsvRecord(std::initializer_list<std::string_view> fields);
std::string CsvRecord(const std::vector<std::string>& fields);
