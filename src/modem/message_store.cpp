#include "modem/message_store.h"

#include <charconv>

#include "modem/at.h"
#include "serial/receive_buffer.h"
#include "serial/result_lines.h"
#include "text/lines.h"
#include "text/text.h"

namespace {

constexpr int16_t kSelectSeconds = 5;
constexpr int16_t kListSeconds = 60;  // a full memory takes a while to list
constexpr int16_t kReadSeconds = 10;
constexpr int16_t kDeleteSeconds = 10;

// The first number after "<prefix>: " ("+CMGL: 3,1,,25" gives 3); -1 when
// there is none.
int LeadingNumber(std::string_view line, std::string_view prefix) {
  std::string_view rest = line.substr(prefix.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  int value = -1;
  const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  return ec == std::errc() && ptr != rest.data() ? value : -1;
}

// Each "<prefix>" header line with the line after it, its PDU.
std::vector<StoredPdu> HeadersAndPdus(const std::string& reply, std::string_view prefix) {
  std::vector<StoredPdu> found;
  const std::vector<std::string> lines = text::SplitLines(reply);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!lines[i].starts_with(prefix)) continue;
    found.push_back({prefix == "+CMGR:" ? 0 : LeadingNumber(lines[i], prefix), text::Trim(lines[i + 1])});
    ++i;
  }
  return found;
}

}  // namespace

MessageStore::Result MessageStore::Exchange(const std::string& command, int16_t seconds) {
  at_.SetAT(command);
  at_.SetWaitFor("OK");
  at_.SetTerminator("\r");
  at_.SetTimeLimit(seconds);
  error_line_.clear();
  switch (at_.SendATCommand()) {
    case 0: return Result::kDone;
    case -1: break;
    default: return Result::kTimeOut;
  }
  for (const std::string& line : text::SplitLines(RxBuffer))
    if (IsErrorResultLine(line)) error_line_ = line;
  return Result::kError;
}

MessageStore::Result MessageStore::Select(const std::string& memory) {
  const std::string wanted = text::ToUpperAscii(memory);
  if (wanted == selected_) return Result::kDone;
  selected_.clear();
  const Result result = Exchange("AT+CPMS=\"" + wanted + "\"", kSelectSeconds);
  if (result == Result::kDone) selected_ = wanted;
  return result;
}

MessageStore::Result MessageStore::List(std::vector<StoredPdu>& messages) {
  messages.clear();
  const Result result = Exchange("AT+CMGL=4", kListSeconds);
  if (result == Result::kDone) messages = HeadersAndPdus(RxBuffer, "+CMGL:");
  return result;
}

MessageStore::Result MessageStore::Read(int index, std::optional<StoredPdu>& message) {
  message.reset();
  const Result result = Exchange("AT+CMGR=" + std::to_string(index), kReadSeconds);
  // An empty place: some modems say OK with nothing, others "+CMS ERROR: 321".
  if (result == Result::kError && error_line_ == "+CMS ERROR: 321") return Result::kDone;
  if (result != Result::kDone) return result;
  std::vector<StoredPdu> found = HeadersAndPdus(RxBuffer, "+CMGR:");
  if (!found.empty() && !found[0].pdu.empty()) message = StoredPdu{index, std::move(found[0].pdu)};
  return result;
}

MessageStore::Result MessageStore::Delete(int index) {
  return Exchange("AT+CMGD=" + std::to_string(index), kDeleteSeconds);
}
