/*
 * Splits a modem reply into its non-blank lines and reads pieces out of them. ResponseValue works
 * on the lines InformationLines keeps, and InformationLines works on the lines Lines cuts.
 * Parameters, Unquoted and WholeNumber take apart the value ResponseValue returns.
 */
#include "modem/reply_lines.h"

#include <algorithm>
#include <cctype>

#include "serial/result_lines.h"
#include "text/text.h"

namespace {

std::vector<std::string_view> Lines(std::string_view reply) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // CR and LF each end a line, so CR LF leaves an empty piece between them that the trim check
  // drops. The <= lets the text after the last line end be read as well, and an empty reply gives
  // no line.
  while (start <= reply.size()) {
    const size_t end = reply.find_first_of("\r\n", start);
    const std::string_view line = reply.substr(start, end == std::string_view::npos ? end : end - start);
    if (!text::Trim(line).empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> InformationLines(std::string_view reply, std::string_view command) {
  std::vector<std::string> lines;
  for (std::string_view line : Lines(reply)) {
    const std::string trimmed = text::Trim(line);
    // Lines are trimmed before the compare, so an echo or result code with stray blanks around it
    // still drops out.
    if (IsFinalResultLine(trimmed) || text::EqualsNoCase(trimmed, command)) continue;
    lines.push_back(trimmed);
  }
  return lines;
}

std::optional<std::string> ResponseValue(std::string_view reply, std::string_view command,
                                         std::string_view prefix) {
  for (const std::string& line : InformationLines(reply, command)) {
    if (text::StartsWithNoCase(line, prefix)) return text::Trim(std::string_view(line).substr(prefix.size()));
  }
  return std::nullopt;
}

std::string ErrorLine(std::string_view reply) {
  for (std::string_view line : Lines(reply)) {
    if (IsErrorResultLine(line)) return std::string(line);
  }
  return "";
}

std::vector<std::string> Parameters(std::string_view value) {
  std::vector<std::string> parameters;
  bool quoted = false;
  std::string current;
  for (char c : value) {
    // The quote character itself stays in the parameter, so Unquoted can strip it later:
    // "1,\"a,b\"" gives 1 and "a,b" with its quotes.
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      parameters.push_back(text::Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  // The last parameter is pushed after the loop, so an empty value gives one empty parameter and a
  // trailing comma gives an empty last one.
  parameters.push_back(text::Trim(current));
  return parameters;
}

std::string Unquoted(std::string_view parameter) {
  if (parameter.size() >= 2 && parameter.front() == '"' && parameter.back() == '"') {
    parameter = parameter.substr(1, parameter.size() - 2);
  }
  return std::string(parameter);
}

std::optional<int> WholeNumber(std::string_view text) {
  // Nine digits at most keep stoi below the int limit (999999999 fits). A sign or a blank is
  // refused, while leading zeros pass: "007" gives 7.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  return std::stoi(std::string(text));
}
