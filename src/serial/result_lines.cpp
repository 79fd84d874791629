#include "serial/result_lines.h"

#include <algorithm>
#include <utility>

bool IsErrorResultLine(std::string_view line) {
  return line == "ERROR" || line.starts_with("+CME ERROR:") || line.starts_with("+CMS ERROR:");
}

bool IsFinalResultLine(std::string_view line) { return line == "OK" || IsErrorResultLine(line); }

ReplyScanner::ReplyScanner(std::string wait_for)
    : wait_for_(std::move(wait_for)), whole_line_(IsFinalResultLine(wait_for_)) {}

ReplyScanner::Found ReplyScanner::Scan(std::string_view text) {
  if (text.size() < searched_) lines_done_ = searched_ = 0;  // not the text we saw: start over
  const size_t reply_at = whole_line_ ? std::string_view::npos : FindAnywhere(text);

  // Everything from lines_done_ up to searched_ is known to hold no line
  // end, so the search for the next one resumes where the last pass stopped.
  size_t start = lines_done_;
  for (size_t end = text.find_first_of("\r\n", std::max(start, searched_)); end != std::string_view::npos;
       end = text.find_first_of("\r\n", start)) {
    const std::string_view line = text.substr(start, end - start);
    if (reply_at < start) return Found::kReply;  // the awaited text stood before this line
    if (whole_line_ && line == wait_for_) return Found::kReply;
    if (IsErrorResultLine(line)) return Found::kError;
    start = end + 1;
  }
  lines_done_ = start;
  searched_ = text.size();
  return reply_at != std::string_view::npos ? Found::kReply : Found::kNothing;
}

// A text found anywhere may straddle the end of the last pass's text.
size_t ReplyScanner::FindAnywhere(std::string_view text) const {
  const size_t overlap = wait_for_.empty() ? 0 : wait_for_.size() - 1;
  const size_t from = searched_ > overlap ? searched_ - overlap : 0;
  return text.find(wait_for_, from);
}
