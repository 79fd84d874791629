#include "front/send_handover.h"

#include <cstdint>

#include "front/handover_wire.h"
#include "platform/program_folder.h"
#include "platform/unix_socket.h"
#include "text/text.h"

namespace {

constexpr int kAcceptMs = 5000;
constexpr int kWriteMs = 5000;

// A socket's name must fit a socket address (108 bytes, with the folder
// reached as /proc/self/fd/N/): a name longer than kLongestName (device
// paths under /dev/serial/by-id are) keeps its start and gets a hash of the
// whole for the rest, the same in every process.
constexpr size_t kLongestName = 72;

std::string FileName(const std::string& device_name) {
  std::string name = text::ReplaceAll(device_name, "/", "_");
  if (name.size() <= kLongestName) return name;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  static const char kDigits[] = "0123456789abcdef";
  std::string tail = "-";
  for (int shift = 60; shift >= 0; shift -= 4) tail += kDigits[(hash >> shift) & 15];
  return name.substr(0, kLongestName - tail.size()) + tail;
}

// The next whole message from the listener; false at the end of the stream,
// on a malformed message, or when `wait_ms` (negative: no bound) passes.
bool NextMessage(platform::UnixStream& stream, std::string& buffer, WireFields& fields, int wait_ms) {
  for (;;) {
    switch (DecodeFields(buffer, fields)) {
      case Decoded::kWhole: return true;
      case Decoded::kMalformed: return false;
      case Decoded::kNotYet: break;
    }
    if (!stream.WaitReadable(wait_ms < 0 ? 60000 : wait_ms)) {
      if (wait_ms < 0) continue;
      return false;
    }
    if (stream.Read(buffer) == platform::UnixStream::Got::kEnd) return false;
  }
}

}  // namespace

std::string ListenerFolder() { return ProgramFolder() + "/run"; }

std::string ListenerSocketPath(const std::string& device_name) {
  return ListenerFolder() + "/" + FileName(device_name) + ".sock";
}

std::string ListenerLockPath(const std::string& device_name) {
  return ListenerFolder() + "/" + FileName(device_name) + ".lock";
}

HandOver HandOverSend(const SendRequest& request) {
  HandOver handed;
  int error = 0;
  const std::unique_ptr<platform::UnixStream> stream =
      platform::ConnectUnix(ListenerSocketPath(request.device_name), error);
  if (!stream || !stream->WriteAll(EncodeSendRequest(request), kWriteMs)) return handed;

  std::string buffer;
  WireFields fields;
  if (!NextMessage(*stream, buffer, fields, kAcceptMs) || fields["kind"] != "accepted") return handed;

  handed.taken = true;
  if (!NextMessage(*stream, buffer, fields, -1) || (fields["kind"] != "result" && fields["kind"] != "declined")) {
    handed.problems = "quorvex: the listener on " + request.device_name +
                      " ended before it answered: the message may or may not have gone\n";
    return handed;
  }
  if (fields["kind"] == "declined") {
    handed.taken = false;
    return handed;
  }
  handed.ok = fields["ok"] == "1";
  handed.output = fields["output"];
  handed.problems = fields["problems"];
  return handed;
}
