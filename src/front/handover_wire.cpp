/*
 * Converts field maps to the length-prefixed handover text and back, and builds the send request
 * and the listener's answers on top of that. Fields go out in the map's name order, each as name,
 * blank, byte count and newline, then the bytes and a newline, with "end" after the last field.
 * DecodeFields reads a growing receive buffer and removes a message only once it is whole.
 * DecodeSendRequest then reads the map that DecodeFields filled.
 */
#include "front/handover_wire.h"

#include <charconv>

namespace {

// A length above this is kMalformed before any bytes are awaited, so a bad header cannot make the
// reader wait for, or hold, an endless value.
constexpr size_t kLongestField = 1 << 20;  // far above any request; a bound for a confused peer

}  // namespace

std::string EncodeFields(const WireFields& fields) {
  std::string out;
  // For {"kind","send"} this gives "kind 4\nsend\n"; the count is in bytes, so a value may itself
  // hold newlines.
  for (const auto& [name, value] : fields) out += name + " " + std::to_string(value.size()) + "\n" + value + "\n";
  return out + "end\n";
}

Decoded DecodeFields(std::string& buffer, WireFields& fields) {
  // Starts empty on every call: after kNotYet the caller appends more bytes and calls again, and
  // parsing repeats from the buffer's front.
  fields.clear();
  size_t at = 0;
  for (;;) {
    const size_t line_end = buffer.find('\n', at);
    // With no newline yet, more than 256 bytes cannot be a header line, so the message is refused
    // instead of waited on.
    if (line_end == std::string::npos) return buffer.size() - at > 256 ? Decoded::kMalformed : Decoded::kNotYet;
    const std::string_view head(buffer.data() + at, line_end - at);
    if (head == "end") {
      buffer.erase(0, line_end + 1);
      return Decoded::kWhole;
    }
    const size_t blank = head.find(' ');
    // A header needs a non-empty name before its first blank.
    if (blank == std::string_view::npos || blank == 0) return Decoded::kMalformed;
    size_t length = 0;
    const std::string_view digits = head.substr(blank + 1);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (ec != std::errc() || ptr != digits.data() + digits.size() || length > kLongestField)
      return Decoded::kMalformed;
    const size_t value_start = line_end + 1;
    // The value and its closing newline must both have arrived; the buffer stays untouched until
    // the whole message is there.
    if (buffer.size() < value_start + length + 1) return Decoded::kNotYet;
    if (buffer[value_start + length] != '\n') return Decoded::kMalformed;
    fields[std::string(head.substr(0, blank))] = buffer.substr(value_start, length);
    at = value_start + length + 1;
  }
}

std::string EncodeSendRequest(const SendRequest& request) {
  return EncodeFields({{"kind", "send"},
                       {"numbers", request.numbers},
                       {"text", request.text},
                       {"format", std::to_string(request.format)},
                       {"log", request.keep_log ? "1" : "0"},
                       {"parts", std::to_string(request.parts)},
                       {"report", request.status_report ? "1" : "0"},
                       {"retries", std::to_string(request.retries)}});
}

namespace {

// A whole number field in [least, most]; an absent field keeps `value`.
bool TakeNumber(const WireFields& fields, const char* name, int least, int most, int& value) {
  const auto it = fields.find(name);
  if (it == fields.end()) return true;
  const std::string& text = it->second;
  int number = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number: "3 " or an empty field fails.
  if (ec != std::errc() || ptr != text.data() + text.size() || number < least || number > most) return false;
  value = number;
  return true;
}

}  // namespace

bool DecodeSendRequest(const WireFields& fields, SendRequest& request) {
  const auto field = [&](const char* name) -> const std::string* {
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  };
  const std::string* kind = field("kind");
  const std::string* numbers = field("numbers");
  const std::string* text = field("text");
  const std::string* format = field("format");
  const std::string* log = field("log");
  // These five fields must be present; parts, retries and report may be absent and then default to
  // 1, 0 and false.
  if (kind == nullptr || *kind != "send" || !numbers || !text || !format || !log) return false;
  int32_t code = 0;
  const auto [ptr, ec] = std::from_chars(format->data(), format->data() + format->size(), code);
  if (ec != std::errc() || ptr != format->data() + format->size()) return false;
  request.numbers = *numbers;
  request.text = *text;
  request.format = code;
  // Any log value other than "1" means no log.
  request.keep_log = *log == "1";
  int parts = 1;
  int retries = 0;
  if (!TakeNumber(fields, "parts", 1, 255, parts) || !TakeNumber(fields, "retries", 0, 5, retries)) return false;
  request.parts = parts;
  request.retries = retries;
  const auto report = fields.find("report");
  request.status_report = report != fields.end() && report->second == "1";
  return true;
}

std::string EncodeAccepted() { return EncodeFields({{"kind", "accepted"}}); }

std::string EncodeDeclined() { return EncodeFields({{"kind", "declined"}}); }

std::string EncodeResult(bool ok, const std::string& output, const std::string& problems) {
  return EncodeFields({{"kind", "result"}, {"ok", ok ? "1" : "0"}, {"output", output}, {"problems", problems}});
}
