#pragma once
// The listener's side of the hand-over: a socket in the data folder where a
// send or sendlog for the same device hands its request over (see
// front/send_handover.h). Connections are served by the event loop's
// callbacks, which only read, queue and acknowledge, so a request that
// comes in the middle of an AT exchange waits there, untouched, until the
// listener takes it between two pieces of work. Requests are taken in the
// order they came.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "modem/operations.h"
#include "platform/unix_socket.h"

class EventLoop;

class HandOverServer {
 public:
  // At most this many connections at once; one more is closed at once (its
  // sender finds nobody to take it).
  static constexpr size_t kMostConnections = 32;

  HandOverServer(EventLoop& loop, std::string device_name);
  // Closes every connection, unanswered ones included, and the socket.
  ~HandOverServer();
  HandOverServer(const HandOverServer&) = delete;
  HandOverServer& operator=(const HandOverServer&) = delete;

  // Takes the device's lock (one listener per device), makes the folder
  // (mode 0700) and the socket (0600), replacing one a listener left behind.
  // False, with the reason in `why`, when another listener holds the device
  // or the socket cannot be made.
  bool Open(std::string& why);
  const std::string& SocketPath() const { return socket_path_; }

  struct Request {
    uint64_t id = 0;
    SendRequest send;
    int64_t since_ms = 0;  // when it came, on the loop's clock
  };
  // The oldest request not yet answered; null when none waits.
  const Request* Next() const;
  // Answers the request and closes its connection. Its sender may have gone
  // meanwhile; that changes nothing here.
  void Answer(uint64_t id, bool ok, const std::string& output, const std::string& problems);
  // Closes connections that have not brought a whole request within 10 s.
  void DropIdle();
  // The socket goes: no one new can hand over.
  void StopListening();
  // Stops taking requests: the socket goes, and each waiting sender is told
  // to send itself; the device's lock is let go.
  void Close();

 private:
  struct Connection {
    std::unique_ptr<platform::UnixStream> stream;
    uint32_t watch = 0;
    std::string buffer;
    bool queued = false;
    int64_t opened_ms = 0;
    Request request;
  };

  void Accept();
  void Serve(uint64_t id);
  void Drop(uint64_t id);

  EventLoop& loop_;
  std::string device_name_;
  std::string socket_path_;
  std::unique_ptr<platform::FileLock> lock_;
  std::unique_ptr<platform::UnixListener> listener_;
  uint32_t listener_watch_ = 0;
  std::map<uint64_t, Connection> connections_;  // by id: in the order they came
  uint64_t next_id_ = 1;
};
