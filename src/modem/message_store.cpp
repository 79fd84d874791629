/*
 * Wraps each memory operation in one AT exchange that waits for OK within its own time limit.
 * Exchange clears the last error line before each command. On an error reply it keeps the reply's
 * last error result line, and Read uses that line to recognise an empty place. Select caches the
 * selected memory in capitals, and List and Read label their messages with it.
 */
#include "modem/message_store.h"

#include "modem/at.h"
#include "modem/listing.h"
#include "serial/receive_buffer.h"
#include "serial/result_lines.h"
#include "text/lines.h"
#include "text/text.h"

namespace {

constexpr int16_t kSelectSeconds = 5;
constexpr int16_t kListSeconds = 60;  // a full memory takes a while to list
constexpr int16_t kReadSeconds = 10;
constexpr int16_t kDeleteSeconds = 10;

// The PDU line after the "+CMGR:" header; "" when there is none.
std::string ReadPdu(const std::string& reply) {
  const std::vector<std::string> lines = text::SplitLines(reply);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].starts_with("+CMGR:")) return text::Trim(lines[i + 1]);
  return "";
}

}  // namespace

MessageStore::Result MessageStore::Exchange(const std::string& command, int16_t seconds) {
  at_.SetAT(command);
  at_.SetWaitFor("OK");
  at_.SetTerminator("\r");
  at_.SetTimeLimit(seconds);
  error_line_.clear();
  // 0 means OK arrived and -1 an error reply; every other result is reported as a time-out.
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
  // The cache is cleared first, so a failed selection makes the next Select ask again.
  selected_.clear();
  const Result result = Exchange("AT+CPMS=\"" + wanted + "\"", kSelectSeconds);
  if (result == Result::kDone) selected_ = wanted;
  return result;
}

MessageStore::Result MessageStore::List(std::vector<ListedMessage>& messages) {
  messages.clear();
  const Result result = Exchange("AT+CMGL=4", kListSeconds);
  bool whole = true;  // a header cut off at the end is found again by the next listing
  if (result == Result::kDone) messages = ListedIn(RxBuffer, selected_, whole);
  return result;
}

MessageStore::Result MessageStore::Read(int index, std::optional<ListedMessage>& message) {
  message.reset();
  const Result result = Exchange("AT+CMGR=" + std::to_string(index), kReadSeconds);
  // An empty place: some modems say OK with nothing, others "+CMS ERROR: 321".
  if (result == Result::kError && error_line_ == "+CMS ERROR: 321") return Result::kDone;
  if (result != Result::kDone) return result;
  std::string pdu = ReadPdu(RxBuffer);
  // A reply without a "+CMGR:" header or without a line after it gives kDone and no message.
  if (!pdu.empty()) message = ListedMessage{{selected_, std::to_string(index)}, std::move(pdu), ""};
  return result;
}

MessageStore::Result MessageStore::Delete(int index) {
  return Exchange("AT+CMGD=" + std::to_string(index), kDeleteSeconds);
}
