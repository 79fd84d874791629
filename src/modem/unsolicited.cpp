#include "modem/unsolicited.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/text.h"

namespace {

constexpr std::array<std::string_view, 13> kNamed = {
    "+CMTI:", "+CDSI:", "+CMT:", "+CDS:", "+CBM:", "+CREG:", "+CGREG:",
    "+CEREG:", "+CRING:", "+CLIP:", "+CUSD:", "+CIEV:", "RING",
};
constexpr size_t kLongestLine = 512;
// Followed by a line of their own: the PDU.
constexpr std::array<std::string_view, 3> kWithPdu = {"+CMT:", "+CDS:", "+CBM:"};

// "+CMTI" of "+CMTI: ..." and "^RSSI" of "^RSSI:15"; "" for any other line.
std::string_view CodeName(std::string_view line) {
  if (line.empty() || (line[0] != '+' && line[0] != '^')) return "";
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? "" : line.substr(0, colon);
}

bool AskedFor(std::string_view line, std::string_view command) {
  const std::string_view name = CodeName(line);
  return !name.empty() && text::StartsWithNoCase(command, "AT" + std::string(name));
}

bool HasPduLine(std::string_view line) {
  for (std::string_view code : kWithPdu)
    if (line.starts_with(code)) return true;
  return false;
}

// Whether an unfinished line may still become an unsolicited one.
bool MayBecomeUnsolicited(std::string_view start) {
  if (start.empty()) return false;
  if (start[0] == '^') return true;
  for (std::string_view code : kNamed)
    if (code.starts_with(start) || start.starts_with(code)) return true;
  return false;
}

// Where the line that starts at `from` ends; npos while it is unfinished. A
// CR that ends the text waits for its LF (the port's text ends lines with
// CR LF), so a line never leaves half of its line end behind.
size_t LineEnd(std::string_view text, size_t from) {
  const size_t end = text.find_first_of("\r\n", from);
  return end == text.size() - 1 && text[end] == '\r' ? std::string_view::npos : end;
}

// Past the line end that starts at `end` (CR LF, or a lone CR or LF).
size_t PastLineEnd(std::string_view text, size_t end) {
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

}  // namespace

bool IsUnsolicitedLine(std::string_view line, std::string_view command) {
  if (AskedFor(line, command)) return false;
  if (line == "RING") return true;
  if (line.starts_with("^") && !CodeName(line).empty()) return true;
  for (std::string_view code : kNamed)
    if (code.back() == ':' && line.starts_with(code)) return true;
  return false;
}

void UnsolicitedLines::Keep(std::string line) {
  ++seen_;
  if (kept_.size() == kMostKept) kept_.pop_front();
  kept_.push_back(std::move(line));
}

void UnsolicitedLines::TakeFromIdleText(std::string& text) {
  size_t start = 0;
  for (size_t end = LineEnd(text, 0); end != std::string::npos; end = LineEnd(text, start)) {
    const std::string_view line = std::string_view(text).substr(start, end - start);
    if (IsUnsolicitedLine(line, "")) Keep(std::string(line));
    start = PastLineEnd(text, end);
  }
  text.erase(0, start);
  // No notice runs this long: noise without a line end never piles up.
  if (text.size() > kLongestLine || !MayBecomeUnsolicited(text)) text.clear();
}

void UnsolicitedLines::StartReply(std::string command) {
  command_ = std::move(command);
  done_ = 0;
  scanned_ = 0;
}

bool UnsolicitedLines::TakeFromReply(std::string& reply) {
  if (reply.size() < done_ || reply.size() < scanned_) done_ = scanned_ = 0;  // not the text we saw
  bool took = false;
  bool pdu_pending = false;
  size_t start = done_;
  // An unfinished line is not searched again from its start at every call:
  // each byte is looked at once.
  for (size_t end = LineEnd(reply, std::max(start, scanned_)); end != std::string::npos;
       end = LineEnd(reply, start)) {
    const std::string line = reply.substr(start, end - start);
    size_t past = PastLineEnd(reply, end);
    if (!IsUnsolicitedLine(line, command_)) {
      start = past;
      continue;
    }
    std::string taken = line;
    if (HasPduLine(line)) {
      const size_t pdu_end = LineEnd(reply, past);
      if (pdu_end == std::string::npos) {  // its PDU line is not complete yet
        pdu_pending = true;
        break;
      }
      taken += "\r\n" + reply.substr(past, pdu_end - past);
      past = PastLineEnd(reply, pdu_end);
    }
    Keep(std::move(taken));
    // The code came framed as a line of its own ("\r\n+CMTI: ...\r\n"): the
    // empty line its framing left goes too, so a header keeps its PDU next.
    if (start >= 2 && reply.compare(start - 2, 2, "\r\n") == 0 && (start == 2 || reply[start - 3] == '\n'))
      start -= 2;
    reply.erase(start, past - start);
    took = true;
  }
  done_ = start;
  scanned_ = pdu_pending ? start : !reply.empty() && reply.back() == '\r' ? reply.size() - 1 : reply.size();
  return took;
}

std::deque<std::string> UnsolicitedLines::Take() { return std::exchange(kept_, {}); }
