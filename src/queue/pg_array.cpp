/*
 * Writes and reads PostgreSQL's one-dimensional text-array form. ArrayLiteral quotes every
 * element. ParseArray walks the text between the braces, taking each element either quoted with
 * backslash escapes or bare up to the next comma.
 */
#include "queue/pg_array.h"

namespace pg {

std::string ArrayLiteral(const std::vector<std::string>& items) {
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

std::optional<std::vector<std::string>> ParseArray(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '{' || literal.back() != '}') return std::nullopt;
  const std::string_view body = literal.substr(1, literal.size() - 2);
  std::vector<std::string> items;
  // "{}" is an empty array, not one empty element.
  if (body.empty()) return items;
  size_t i = 0;
  for (;;) {
    std::string item;
    if (i < body.size() && body[i] == '"') {
      ++i;
      for (;;) {
        if (i >= body.size()) return std::nullopt;  // unterminated quote
        const char c = body[i++];
        if (c == '"') break;
        if (c == '\\') {
          if (i >= body.size()) return std::nullopt;
          item += body[i++];
        } else {
          item += c;
        }
      }
    } else {
      const size_t end = body.find(',', i);
      item = std::string(body.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      // A bare element may not be empty or hold braces or quotes, so "{a,,b}" and nested arrays
      // give nothing.
      if (item.empty() || item.find_first_of("{}\"") != std::string::npos) return std::nullopt;
      // Only a bare NULL is SQL NULL; a quoted "NULL" went through the other branch and stays as
      // text.
      if (item == "NULL") item.clear();
      i = end == std::string_view::npos ? body.size() : end;
    }
    items.push_back(std::move(item));
    if (i == body.size()) return items;
    if (body[i] != ',') return std::nullopt;
    ++i;
  }
}

}  // namespace pg
