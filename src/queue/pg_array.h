#pragma once
// One-dimensional text arrays in PostgreSQL's text form ({a,"b c",NULL}), so
// a list travels as one query parameter and comes back from one column.
// Pure: no connection involved.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

// Every element quoted, with " and \ escaped: any text round-trips.
std::string ArrayLiteral(const std::vector<std::string>& items);

// The elements of a one-dimensional array as the server writes it; a NULL
// element becomes "". Nothing for text that is no such array.
std::optional<std::vector<std::string>> ParseArray(std::string_view literal);

}  // namespace pg
