#pragma once
// Our profile (INI) engine.
//
// File layout: "[Section]" lines open sections, "key=value" lines are
// entries. Section and key names match without regard to (ASCII) case; the
// first section of a name and its first key of a name count. Blanks and tabs
// around names, around "=" and around a value typed by hand are ignored on
// read; quotation marks are kept as they stand. Lines starting with ";" or
// "#" are comments, and lines before the first section or without "=" are
// not entries; all of them are kept as they are.
//
// Line ends: CR LF, LF and a lone CR are all read; lines that a write adds end with LF,
// and every line that a write does not replace keeps its bytes, line end
// included. A line break inside a name or a value written by the program
// becomes one blank (CR LF, CR and LF alike), so an entry always stays on one
// line and the file keeps its structure.
//
// Writes replace the file atomically (temporary file and rename). The file,
// the section and the key come into being on the first write that needs them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace profile {

// Longest value a read gives, in UTF-16 code units.
constexpr size_t kMaxValueLength = 254;

using Entry = std::pair<std::string, std::string>;  // key, value

// The outcome of one call: error is the errno of the failure, 0 when the
// failure has no system cause (a key that is not there, an empty value).
struct Status {
  bool ok = false;
  int error = 0;
};

// True and the value (cut to kMaxValueLength) when the key holds a non-empty
// value; false otherwise, value untouched.
Status ReadString(const std::string& path, std::string_view section, std::string_view key,
                  std::string& value);
// Replaces the value in place, or adds the key at the end of its section, or
// adds the section at the end of the file.
Status WriteString(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);
// The entries of one section in file order; false when it has none.
Status ReadSection(const std::string& path, std::string_view section, std::vector<Entry>& entries);
// Replaces the whole content of one section by the entries.
Status WriteSection(const std::string& path, std::string_view section,
                    const std::vector<Entry>& entries);
// The section names in file order; false when there is none.
Status SectionNames(const std::string& path, std::vector<std::string>& names);

// A line break of any kind made one blank.
std::string OneLine(std::string_view text);

// The file's text as lines; every call above is one of these on a fresh read.
class Document {
 public:
  explicit Document(std::string_view text = {});

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  std::optional<std::vector<Entry>> Section(std::string_view section) const;
  std::vector<std::string> SectionNames() const;

  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  void SetSection(std::string_view section, const std::vector<Entry>& entries);

  std::string Text() const;

 private:
  enum class Kind { kBlank, kHeader, kEntry, kOther };
  struct Line {
    std::string raw;  // without its line end
    std::string end;  // "\n", "\r\n", "\r" or "" for a last line without one
    Kind kind = Kind::kOther;
    std::string name;  // section name of a header, key of an entry
    std::string value;
  };

  static Line Parse(std::string raw, std::string end, bool first);
  static Line NewEntry(std::string_view key, std::string_view value);
  std::optional<size_t> FindSection(std::string_view section) const;
  size_t SectionEnd(size_t header) const;
  // One past the last non-blank line of the section: where new entries go, so
  // the blank lines that part it from the next section stay behind them.
  size_t ContentEnd(size_t header) const;
  void AppendSection(std::string_view section, std::vector<Line> entries);

  std::vector<Line> lines_;
};

}  // namespace profile
