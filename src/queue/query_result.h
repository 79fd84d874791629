#pragma once
// The result of one statement: the rows it returned as text, read by row
// and column. Owns the library's result and frees it.
#include <cstdint>
#include <string>
#include <vector>

struct pg_result;

class QueryResult {
 public:
  QueryResult() = default;                  // a statement that did not run
  explicit QueryResult(pg_result* result);  // takes ownership
  ~QueryResult();
  QueryResult(QueryResult&& other) noexcept;
  QueryResult& operator=(QueryResult&& other) noexcept;
  QueryResult(const QueryResult&) = delete;
  QueryResult& operator=(const QueryResult&) = delete;

  // The statement ran to its end.
  bool Ok() const;
  int Rows() const;
  // Rows that an INSERT, UPDATE or DELETE touched.
  int64_t Affected() const;

  bool IsNull(int row, int column) const;
  std::string Text(int row, int column) const;  // "" for NULL
  int64_t Integer(int row, int column) const;   // 0 for NULL or no integer
  bool Boolean(int row, int column) const;      // false for NULL
  // A text[] column; empty for NULL.
  std::vector<std::string> TextArray(int row, int column) const;

 private:
  pg_result* result_ = nullptr;
};
