#pragma once
// Local stream sockets for one program talking to another of the same user:
// a listener bound to a path, the connections it accepts, and a client's
// connection. Everything is non-blocking; the waits that a client needs are
// explicit and bounded. Functions that can fail give errno's reason.
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/waitable.h"

namespace platform {

// One connected stream.
class UnixStream {
 public:
  explicit UnixStream(int fd);
  ~UnixStream();
  UnixStream(const UnixStream&) = delete;
  UnixStream& operator=(const UnixStream&) = delete;

  enum class Got { kData, kNothing, kEnd };  // kEnd: the peer closed, or the stream failed
  // Appends what has come, at most `most` bytes; never blocks.
  Got Read(std::string& into, size_t most = 65536);
  // Waits up to timeout_ms for data or the end; false when neither came.
  bool WaitReadable(int timeout_ms);
  // Writes all of `data`, waiting for room up to timeout_ms in all; false
  // when the peer is gone or the time ran out.
  bool WriteAll(std::string_view data, int timeout_ms);

  const Waitable* Handle() const { return &handle_; }

 private:
  Waitable handle_;
};

// Connects to the listener at `path`. Null when none answers there: ENOENT
// (no socket), ECONNREFUSED (a socket nobody listens on), EAGAIN (its queue
// is full), ...
std::unique_ptr<UnixStream> ConnectUnix(const std::string& path, int& error);

class UnixListener {
 public:
  // A fresh socket at `path`, mode 0600. A socket already there is replaced
  // (the caller makes sure nobody listens on it, see FileLock); any other
  // kind of file is left alone and fails with EEXIST. A path too long for a
  // socket address is reached through its folder.
  static std::unique_ptr<UnixListener> Bind(const std::string& path, int& error);
  // Closes, and removes the socket file while it is still this one.
  ~UnixListener();
  UnixListener(const UnixListener&) = delete;
  UnixListener& operator=(const UnixListener&) = delete;

  // The next waiting connection of this user (or root); null when none
  // waits. Connections of other users are closed unserved.
  std::unique_ptr<UnixStream> Accept();
  const Waitable* Handle() const { return &handle_; }

 private:
  UnixListener(int fd, std::string path, dev_t device, ino_t inode);

  Waitable handle_;
  std::string path_;
  dev_t device_;
  ino_t inode_;
};

// An exclusive lock on a file (created with mode 0600 when missing), held
// while the object lives. Null with EWOULDBLOCK when another holds it.
class FileLock {
 public:
  static std::unique_ptr<FileLock> TryLock(const std::string& path, int& error);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

// Creates one folder with mode 0700; an existing folder counts as success
// and keeps its mode. 0 or errno.
int MakePrivateFolder(const std::string& path);

}  // namespace platform
