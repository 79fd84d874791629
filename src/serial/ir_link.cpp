#include "serial/ir_link.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/serial_device.h"
#include "serial/device_path.h"
#include "serial/result_lines.h"

namespace {

using Clock = std::chrono::steady_clock;

// The links this process has open, by handle: the library's own table.
std::map<int32_t, std::unique_ptr<SerialDevice>>& Links() {
  static std::map<int32_t, std::unique_ptr<SerialDevice>> links;
  return links;
}

enum class ReplyEnd { kOpen, kOk, kError, kPrompt };

ReplyEnd HowReplyEnds(std::string_view reply) {
  const size_t last = reply.find_last_not_of("\r\n");
  if (last == std::string_view::npos) return ReplyEnd::kOpen;
  const size_t line_end = reply.find_last_of("\r\n", last);
  const size_t start = line_end == std::string_view::npos ? 0 : line_end + 1;
  const std::string_view line = reply.substr(start, last + 1 - start);
  if (last + 1 == reply.size())  // no line end yet: only the prompt stands so
    return (line == ">" || line == "> ") ? ReplyEnd::kPrompt : ReplyEnd::kOpen;
  if (line == "OK") return ReplyEnd::kOk;
  if (IsErrorResultLine(line)) return ReplyEnd::kError;
  return ReplyEnd::kOpen;
}

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

bool WriteAll(SerialDevice& device, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    size_t count = 0;
    const IoResult result = device.Write(data.data(), data.size(), count);
    data.remove_prefix(count);
    if (result == IoResult::kFailed) return false;
    if (result == IoResult::kPending) {
      if (RemainingMs(deadline) == 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return true;
}

// Reads until the reply ends or the time is up.
std::string CollectReply(SerialDevice& device, Clock::time_point deadline) {
  PollWaiter waiter;
  std::string reply;
  char buffer[1024];
  for (;;) {
    size_t count = 0;
    const IoResult result = device.Read(buffer, sizeof buffer, count);
    if (result == IoResult::kFailed || (result == IoResult::kDone && count == 0)) break;  // hung up
    if (result == IoResult::kDone) {
      reply.append(buffer, count);
      if (HowReplyEnds(reply) != ReplyEnd::kOpen) break;
      continue;
    }
    const int left = RemainingMs(deadline);
    if (left == 0 || device.ReadyHandle() == nullptr) break;
    waiter.Wait(device.ReadyHandle(), left);
  }
  return reply;
}

// Whatever an earlier command left unread belongs to no reply of ours.
void DropStaleInput(SerialDevice& device) {
  char buffer[1024];
  size_t count = 0;
  while (device.Read(buffer, sizeof buffer, count) == IoResult::kDone && count > 0) {
  }
}

int& LastOpenError() {
  static int error = 0;
  return error;
}

}  // namespace

int32_t OpenIR() {
  std::unique_ptr<SerialDevice> device = OpenTtyDevice(InfraredDevicePath(), LastOpenError());
  if (!device) return 0;
  static int32_t next_handle = 1;
  const int32_t handle = next_handle++;
  Links()[handle] = std::move(device);
  return handle;
}

int32_t SendIR(std::string_view command, std::span<char> reply, int32_t limit_ms,
               int32_t command_length, int32_t handle) {
  const auto it = Links().find(handle);
  if (it == Links().end() || command_length < 0) return 0;
  SerialDevice& device = *it->second;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, limit_ms));

  DropStaleInput(device);
  command = command.substr(0, static_cast<size_t>(command_length));
  if (!WriteAll(device, command, deadline)) return 0;
  const std::string text = CollectReply(device, deadline);
  std::copy_n(text.begin(), std::min(text.size(), reply.size()), reply.begin());

  const ReplyEnd end = HowReplyEnds(text);
  return (end == ReplyEnd::kOk || end == ReplyEnd::kPrompt) ? 1 : 0;
}

void CloseIR(int32_t handle) { Links().erase(handle); }

int OpenIRError() { return LastOpenError(); }
