/*
 * Owns one libpq result, move-only, and reads its cells as text, integers, booleans or text
 * arrays. Every reader goes through Ok and IsNull, so a statement that never ran, one that failed,
 * or a cell out of range reads as empty, zero or false and never reaches the library's result.
 */
#include "queue/query_result.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <utility>

#include "queue/pg_array.h"

QueryResult::QueryResult(pg_result* result) : result_(result) {}

QueryResult::~QueryResult() { PQclear(result_); }

QueryResult::QueryResult(QueryResult&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}

QueryResult& QueryResult::operator=(QueryResult&& other) noexcept {
  if (this != &other) {
    // Frees the result held so far before taking the other's; the moved-from object is left
    // holding null.
    PQclear(result_);
    result_ = std::exchange(other.result_, nullptr);
  }
  return *this;
}

bool QueryResult::Ok() const {
  if (result_ == nullptr) return false;
  const ExecStatusType status = PQresultStatus(result_);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int QueryResult::Rows() const { return Ok() ? PQntuples(result_) : 0; }

int64_t QueryResult::Affected() const {
  if (!Ok()) return 0;
  const char* count = PQcmdTuples(result_);
  int64_t value = 0;
  // PQcmdTuples gives the count as text and an empty string for commands that count no rows;
  // from_chars then leaves value at 0.
  std::from_chars(count, count + std::strlen(count), value);
  return value;
}

bool QueryResult::IsNull(int row, int column) const {
  // Rows() is 0 when not Ok, so a failed or empty result counts as NULL before PQnfields or
  // PQgetisnull is asked.
  return row >= Rows() || column >= PQnfields(result_) || PQgetisnull(result_, row, column) != 0;
}

std::string QueryResult::Text(int row, int column) const {
  if (IsNull(row, column)) return "";
  return std::string(PQgetvalue(result_, row, column),
                     static_cast<size_t>(PQgetlength(result_, row, column)));
}

int64_t QueryResult::Integer(int row, int column) const {
  const std::string text = Text(row, column);
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// In text results the server writes booleans as "t" or "f".
bool QueryResult::Boolean(int row, int column) const { return Text(row, column) == "t"; }

std::vector<std::string> QueryResult::TextArray(int row, int column) const {
  if (IsNull(row, column)) return {};
  // Text that does not parse as an array gives an empty list, the same as NULL.
  return pg::ParseArray(Text(row, column)).value_or(std::vector<std::string>{});
}
