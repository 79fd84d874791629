#pragma once
// Reads hex text from the front, one field at a time, checking every read
// against the end of the text. A failed read leaves the cursor where it was
// and writes the reason, naming the field and the character position.
#include <cstdint>
#include <string>
#include <string_view>

namespace pdu {

class HexCursor {
 public:
  HexCursor(std::string_view text, std::string& error) : text_(text), error_(&error) {}

  // Takes the next k characters as they stand.
  bool Take(std::string_view field, size_t k, std::string_view& out);
  // Takes the next two characters as one hex octet.
  bool Octet(std::string_view field, uint8_t& value);

  std::string_view Rest() const { return text_.substr(at_); }
  size_t Remaining() const { return text_.size() - at_; }
  // 1-based position of the next character, for messages.
  size_t Position() const { return at_ + 1; }

  // Records a failure in the field and returns false.
  bool Fail(std::string_view field, std::string_view problem);
  // Records the first non-hex character of the rest, counted from here.
  bool FailNotHex(std::string_view field);

 private:
  std::string_view text_;
  size_t at_ = 0;
  std::string* error_;
};

}  // namespace pdu
