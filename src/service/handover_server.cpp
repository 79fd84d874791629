/*
 * Serves the listener's end of the hand-over: a per-device file lock keeps one listener per
 * device, then a Unix socket accepts senders. Each connection's bytes build up until DecodeFields
 * yields a whole send request, which is then marked queued and acknowledged; later bytes are
 * ignored, and only the sender's close withdraws it. The listener takes queued requests with Next
 * in arrival order and replies with Answer, which closes the connection. DropIdle, a size cap and
 * malformed frames drop unqueued connections; Close declines queued ones.
 */
#include "service/handover_server.h"

#include <cerrno>
#include <vector>

#include "front/handover_wire.h"
#include "front/send_handover.h"
#include "platform/event_loop.h"
#include "platform/file_io.h"

namespace {

// 2 << 20 is 2 MiB: an unfinished request that grows past it is dropped.
constexpr size_t kLongestRequest = 2 << 20;
constexpr int kWriteMs = 2000;
// Measured from accept, not from the last byte read, and only for connections not yet queued.
constexpr int64_t kIdleMs = 10000;

}  // namespace

HandOverServer::HandOverServer(EventLoop& loop, std::string device_name)
    : loop_(loop), device_name_(std::move(device_name)), socket_path_(ListenerSocketPath(device_name_)) {}

HandOverServer::~HandOverServer() { Close(); }

bool HandOverServer::Open(std::string& why) {
  const std::string folder = ListenerFolder();
  if (const int error = platform::MakePrivateFolder(folder); error != 0) {
    why = folder + ": " + platform::ErrorText(error);
    return false;
  }
  int error = 0;
  const std::string lock_path = ListenerLockPath(device_name_);
  // The lock is taken before binding, so a socket still served by a live listener is never
  // replaced.
  lock_ = platform::FileLock::TryLock(lock_path, error);
  if (!lock_) {
    why = error == EWOULDBLOCK ? "another listener serves " + device_name_ + " (" + lock_path + ")"
                               : lock_path + ": " + platform::ErrorText(error);
    return false;
  }
  // Holding the lock, any socket at the path was left by a listener that
  // has ended: it is replaced.
  listener_ = platform::UnixListener::Bind(socket_path_, error);
  if (!listener_) {
    why = socket_path_ + ": " + platform::ErrorText(error);
    lock_.reset();
    return false;
  }
  listener_watch_ = loop_.AddWatch([this] { return listener_ ? listener_->Handle() : nullptr; },
                                   [this] { Accept(); });
  return true;
}

void HandOverServer::Accept() {
  while (listener_) {
    std::unique_ptr<platform::UnixStream> stream = listener_->Accept();
    if (!stream) return;
    if (connections_.size() >= kMostConnections) continue;  // closed at once
    const uint64_t id = next_id_++;
    Connection& c = connections_[id];
    c.stream = std::move(stream);
    c.request.id = id;
    c.opened_ms = loop_.clock().NowMs();
    platform::UnixStream* raw = c.stream.get();
    // Serve looks the id up again, so a callback that runs after Drop does nothing.
    c.watch = loop_.AddWatch([raw] { return raw->Handle(); }, [this, id] { Serve(id); });
    Serve(id);  // a sender writes its request as it connects: it is often here already
  }
}

// Reads what came. Before its request is whole that is the request; after,
// only the sender's end can come, which withdraws a request not yet taken.
void HandOverServer::Serve(uint64_t id) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  if (c.queued) {
    std::string ignored;
    // Once queued, extra bytes are discarded; only the sender's close drops it.
    if (c.stream->Read(ignored) == platform::UnixStream::Got::kEnd) Drop(id);
    return;
  }
  const platform::UnixStream::Got got = c.stream->Read(c.buffer);
  WireFields fields;
  switch (DecodeFields(c.buffer, fields)) {
    case Decoded::kWhole:
      // Whole fields that don't form a send request fall through to Drop.
      if (!DecodeSendRequest(fields, c.request.send)) break;
      c.request.send.device_name = device_name_;
      c.request.since_ms = loop_.clock().NowMs();
      c.queued = true;
      c.buffer.clear();
      // An acknowledgement not written within 2 s drops the request just queued.
      if (!c.stream->WriteAll(EncodeAccepted(), kWriteMs)) break;
      return;
    case Decoded::kNotYet:
      // Keeps waiting unless the sender has closed or the buffer is past kLongestRequest.
      if (got != platform::UnixStream::Got::kEnd && c.buffer.size() <= kLongestRequest) return;
      break;
    case Decoded::kMalformed:
      break;
  }
  Drop(id);
}

void HandOverServer::Drop(uint64_t id) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  loop_.RemoveWatch(it->second.watch);
  connections_.erase(it);
}

void HandOverServer::DropIdle() {
  const int64_t now = loop_.clock().NowMs();
  std::vector<uint64_t> idle;
  for (const auto& [id, c] : connections_)
    if (!c.queued && now - c.opened_ms > kIdleMs) idle.push_back(id);
  for (const uint64_t id : idle) Drop(id);
}

const HandOverServer::Request* HandOverServer::Next() const {
  // The map iterates by ascending id, which grows with each accept, so the first queued entry came
  // first.
  for (const auto& [id, c] : connections_)
    if (c.queued) return &c.request;
  return nullptr;
}

void HandOverServer::Answer(uint64_t id, bool ok, const std::string& output, const std::string& problems) {
  const auto it = connections_.find(id);
  if (it == connections_.end()) return;
  it->second.stream->WriteAll(EncodeResult(ok, output, problems), kWriteMs);
  Drop(id);
}

void HandOverServer::StopListening() {
  if (listener_watch_ != 0) loop_.RemoveWatch(listener_watch_);
  listener_watch_ = 0;
  listener_.reset();
}

void HandOverServer::Close() {
  StopListening();
  while (!connections_.empty()) {
    const auto it = connections_.begin();
    // Queued senders are told they were declined; unqueued ones are just dropped.
    if (it->second.queued) it->second.stream->WriteAll(EncodeDeclined(), kWriteMs);
    Drop(it->first);
  }
  lock_.reset();
}
