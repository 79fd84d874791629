/*
 * Parses a profile file into a Document of lines, each keeping its raw bytes and line end and
 * classed as blank, header, entry or other. Every public function loads the file afresh. Reads
 * query the Document; writes change a copy, and Store compares the two texts, so the file is
 * rewritten only when its bytes would differ. Because Text() just joins raw and end of each line,
 * lines that an edit does not replace come back byte for byte.
 */
#include "store/profile.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_io.h"
#include "text/text.h"

namespace profile {

namespace {

// Blanks and tabs around names and values do not count.
constexpr std::string_view kBlanks = " \t";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The document of the file at path; ENOENT for a missing file.
int Load(const std::string& path, Document& doc) {
  std::string content;
  const int err = platform::ReadWholeFile(path, content);
  // doc is assigned only on success, so on any error the caller's Document stays as it was, empty.
  if (err == 0) doc = Document(content);
  return err;
}

// For a write a missing file is an empty one, created by the write.
int LoadForWrite(const std::string& path, Document& doc) {
  const int err = Load(path, doc);
  // A missing file gives an empty Document, so SetValue or SetSection builds the text from nothing
  // and Store creates the file.
  return err == ENOENT ? 0 : err;
}

Status Store(const std::string& path, const Document& before, const Document& after) {
  const std::string text = after.Text();
  // Skips the write when nothing changed. NewEntry rebuilds a line as key=value, so rewriting "key
  // = v" with v still changes the text and writes.
  if (text == before.Text()) return {true, 0};
  const int err = platform::ReplaceFileAtomically(path, text);
  return {err == 0, err};
}

}  // namespace

std::string OneLine(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // CR LF collapses to one blank, not two: "a\r\nb\rc" gives "a b c".
    if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (in[i] == '\r' || in[i] == '\n') {
      out += ' ';
    } else {
      out += in[i];
    }
  }
  return out;
}

Document::Document(std::string_view text) {
  size_t pos = 0;
  // A text ending with a line end yields no empty final Line, and an empty text yields no lines at
  // all.
  while (pos < text.size()) {
    const size_t stop = std::min(text.find_first_of("\r\n", pos), text.size());
    size_t next = stop == text.size() ? stop : stop + 1;
    if (next < text.size() && text[stop] == '\r' && text[next] == '\n') ++next;  // CR LF
    std::string raw(text.substr(pos, stop - pos));
    std::string end(text.substr(stop, next - stop));
    lines_.push_back(Parse(std::move(raw), std::move(end), lines_.empty()));
    pos = next;
  }
}

Document::Line Document::Parse(std::string raw, std::string end, bool first) {
  Line line;
  line.raw = std::move(raw);
  line.end = std::move(end);
  std::string_view body = line.raw;
  // Only the first line may carry the byte-order mark. It is skipped for classification but stays
  // in raw, so Text() writes it back.
  if (first && body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  const std::string trimmed = text::Trim(body, kBlanks);
  if (trimmed.empty()) {
    line.kind = Kind::kBlank;
  } else if (trimmed[0] == '[') {
    line.kind = Kind::kHeader;
    const size_t close = trimmed.find(']');
    // substr takes a count: for "[Main]" close is 5, and the count 4 gives "Main". Without a ']',
    // the rest of the line is the name.
    const size_t name_end = close == std::string::npos ? std::string::npos : close - 1;
    line.name = text::Trim(std::string_view(trimmed).substr(1, name_end), kBlanks);
  } else if (trimmed[0] == ';' || trimmed[0] == '#') {
    line.kind = Kind::kOther;
  } else if (const size_t eq = trimmed.find('='); eq != std::string::npos) {
    line.kind = Kind::kEntry;
    line.name = text::Trim(std::string_view(trimmed).substr(0, eq), kBlanks);
    line.value = text::Trim(std::string_view(trimmed).substr(eq + 1), kBlanks);
  }
  return line;
}

Document::Line Document::NewEntry(std::string_view key, std::string_view value) {
  return Parse(OneLine(key) + "=" + OneLine(value), "\n", false);
}

std::optional<size_t> Document::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Returns the first matching header, so a later section of the same name is never read or
    // written.
    if (lines_[i].kind == Kind::kHeader && text::EqualsNoCase(lines_[i].name, section)) return i;
  }
  return std::nullopt;
}

size_t Document::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kHeader) ++i;
  return i;
}

size_t Document::ContentEnd(size_t header) const {
  size_t end = SectionEnd(header);
  while (end > header + 1 && lines_[end - 1].kind == Kind::kBlank) --end;
  return end;
}

std::optional<std::string> Document::Value(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  for (size_t i = *header + 1, end = SectionEnd(*header); i < end; ++i) {
    if (lines_[i].kind == Kind::kEntry && text::EqualsNoCase(lines_[i].name, key)) return lines_[i].value;
  }
  return std::nullopt;
}

std::optional<std::vector<Entry>> Document::Section(std::string_view section) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  std::vector<Entry> entries;
  for (size_t i = *header + 1, end = SectionEnd(*header); i < end; ++i) {
    if (lines_[i].kind == Kind::kEntry) entries.emplace_back(lines_[i].name, lines_[i].value);
  }
  return entries;
}

std::vector<std::string> Document::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind == Kind::kHeader) names.push_back(line.name);
  }
  return names;
}

void Document::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const auto header = FindSection(section);
  if (!header) {
    std::vector<Line> entries;
    entries.push_back(NewEntry(key, value));
    AppendSection(section, std::move(entries));
    return;
  }
  const size_t end = SectionEnd(*header);
  for (size_t i = *header + 1; i < end; ++i) {
    // The key is matched without case but written as the caller spells it, so setting "port" turns
    // Port=COM1 into port=....
    if (lines_[i].kind == Kind::kEntry && text::EqualsNoCase(lines_[i].name, key)) {
      Line replaced = NewEntry(key, value);
      replaced.end = lines_[i].end;  // the line keeps its own line end
      lines_[i] = std::move(replaced);
      return;
    }
  }
  const size_t at = ContentEnd(*header);
  // When the line before the insertion point is the file's last and has no line end, it gets LF so
  // the new entry starts its own line.
  if (lines_[at - 1].end.empty()) lines_[at - 1].end = "\n";
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), NewEntry(key, value));
}

void Document::SetSection(std::string_view section, const std::vector<Entry>& entries) {
  std::vector<Line> lines;
  for (const Entry& entry : entries) lines.push_back(NewEntry(entry.first, entry.second));
  const auto header = FindSection(section);
  if (!header) {
    AppendSection(section, std::move(lines));
    return;
  }
  const size_t end = ContentEnd(*header);
  // For an empty section whose header is the file's last line, this gives the header a line end so
  // the entries start below it.
  if (lines_[end - 1].end.empty()) lines_[end - 1].end = "\n";
  // Everything up to ContentEnd goes, comments and non-entry lines included, while trailing blank
  // lines stay; an empty entries vector leaves just the header.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header + 1),
               lines_.begin() + static_cast<std::ptrdiff_t>(end));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*header + 1), lines.begin(), lines.end());
}

void Document::AppendSection(std::string_view section, std::vector<Line> entries) {
  if (!lines_.empty()) {
    // A last line without a line end gets LF first, so the new header starts its own line.
    if (lines_.back().end.empty()) lines_.back().end = "\n";
    // A blank line before a new section, as a person would leave one.
    if (lines_.back().kind != Kind::kBlank) lines_.push_back(Parse("", "\n", false));
  }
  lines_.push_back(Parse("[" + OneLine(section) + "]", "\n", false));
  for (Line& line : entries) lines_.push_back(std::move(line));
}

std::string Document::Text() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.raw;
    out += line.end;
  }
  return out;
}

Status ReadString(const std::string& path, std::string_view section, std::string_view key,
                  std::string& value) {
  Document doc;
  if (const int err = Load(path, doc); err != 0) return {false, err};
  const auto found = doc.Value(section, key);
  if (!found || found->empty()) return {false, 0};
  value = text::CutUtf16(*found, kMaxValueLength);
  return {true, 0};
}

Status WriteString(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
  Document doc;
  if (const int err = LoadForWrite(path, doc); err != 0) return {false, err};
  // The loaded doc is kept unchanged so Store can compare the before and after texts.
  Document changed = doc;
  changed.SetValue(section, key, value);
  return Store(path, doc, changed);
}

Status ReadSection(const std::string& path, std::string_view section, std::vector<Entry>& entries) {
  Document doc;
  if (const int err = Load(path, doc); err != 0) return {false, err};
  auto found = doc.Section(section);
  if (!found || found->empty()) return {false, 0};
  entries = std::move(*found);
  return {true, 0};
}

Status WriteSection(const std::string& path, std::string_view section,
                    const std::vector<Entry>& entries) {
  Document doc;
  if (const int err = LoadForWrite(path, doc); err != 0) return {false, err};
  Document changed = doc;
  changed.SetSection(section, entries);
  return Store(path, doc, changed);
}

Status SectionNames(const std::string& path, std::vector<std::string>& names) {
  Document doc;
  if (const int err = Load(path, doc); err != 0) return {false, err};
  auto found = doc.SectionNames();
  // A duplicated header appears once per occurrence, in file order; a file with no header fails
  // with error 0.
  if (found.empty()) return {false, 0};
  names = std::move(found);
  return {true, 0};
}

}  // namespace profile
