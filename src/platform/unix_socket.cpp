/*
 * Wraps local stream sockets, an flock-based file lock and private folder creation around raw
 * descriptors. Bind and ConnectUnix both go through SocketFor, which builds the address with
 * AddressOf and opens a non-blocking socket. For a long path, AddressOf opens a folder descriptor
 * that must stay open until bind or connect has used the address, and it is closed right after.
 * UnixListener remembers the device and inode of the socket file it created, so its destructor
 * removes only that file. Streams and listeners expose their descriptor through a Waitable for the
 * event loop, and every wait inside is bounded by a steady-clock deadline.
 */
#include "platform/unix_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/file_io.h"

namespace platform {

namespace {

// An address for `path`. One too long for sun_path goes through the folder,
// opened here and named as /proc/self/fd/N/<name>; `folder` keeps it open
// for as long as the address is in use.
bool AddressOf(const std::string& path, sockaddr_un& address, int& folder, int& error) {
  address = {};
  address.sun_family = AF_UNIX;
  folder = -1;
  std::string name = path;
  // sun_path must hold the name and its terminating NUL, so a path of exactly sizeof sun_path
  // bytes already takes the detour through the folder.
  if (name.size() >= sizeof address.sun_path) {
    const std::string dir = FolderOf(path);
    folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
      error = errno;
      return false;
    }
    // Only the last component is kept after the descriptor: for "/a/b/sock" with folder descriptor
    // 7 the name becomes "/proc/self/fd/7/sock".
    name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.substr(path.rfind('/') + 1);
  }
  // Checked again because a long final component can still overflow after the detour; the folder
  // opened above is closed, so a failure hands no open descriptor back.
  if (name.size() >= sizeof address.sun_path) {
    if (folder >= 0) ::close(folder);
    error = ENAMETOOLONG;
    return false;
  }
  // The terminating NUL is copied too; the length check above guarantees it fits.
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  return true;
}

void CloseIfOpen(int fd) {
  if (fd >= 0) ::close(fd);
}

int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock does not jump with wall-clock changes, so deadlines computed from it only
  // move forward.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

UnixStream::UnixStream(int fd) { handle_.fd = fd; }

UnixStream::~UnixStream() { ::close(handle_.fd); }

UnixStream::Got UnixStream::Read(std::string& into, size_t most) {
  char buf[16384];
  Got got = Got::kNothing;
  // Keeps reading until `most` bytes are taken or the socket has nothing more, so one call may
  // append several chunks of at most 16384 bytes.
  while (most > 0) {
    const ssize_t n = ::recv(handle_.fd, buf, std::min(sizeof buf, most), 0);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      most -= static_cast<size_t>(n);
      got = Got::kData;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return got;
    // Zero from recv means the peer closed; a failure other than EAGAIN is folded into the same
    // kEnd.
    return got == Got::kData ? got : Got::kEnd;  // the end shows again at the next read
  }
  return got;
}

bool UnixStream::WaitReadable(int timeout_ms) {
  // The deadline is fixed once, so a retry after EINTR waits only for the time that remains rather
  // than starting timeout_ms again.
  const int64_t end = NowMs() + timeout_ms;
  for (;;) {
    pollfd p{handle_.fd, POLLIN, 0};
    const int64_t left = end - NowMs();
    const int n = ::poll(&p, 1, static_cast<int>(left < 0 ? 0 : left));
    if (n > 0) return true;
    // Zero from poll is the time-out; any poll error other than EINTR also reports not readable.
    if (n == 0 || errno != EINTR) return false;
  }
}

bool UnixStream::WriteAll(std::string_view data, int timeout_ms) {
  const int64_t end = NowMs() + timeout_ms;
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE,
    // which would end the process.
    const ssize_t n = ::send(handle_.fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // It only waits when the socket buffer is full, and the time left is shared by every partial
    // write, so a call with timeout_ms 500 waits about 500 ms at most in all.
    const int64_t left = end - NowMs();
    if (left <= 0) return false;
    pollfd p{handle_.fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
  return true;
}

namespace {

// A new socket and the address of `path` (with the folder held open that
// the address goes through); -1 and `error` when either cannot be had.
int SocketFor(const std::string& path, sockaddr_un& address, int& folder, int& error) {
  if (!AddressOf(path, address, folder, error)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    // On failure the folder is closed here, so the caller closes it only after a socket was made.
    CloseIfOpen(folder);
  }
  return fd;
}

}  // namespace

std::unique_ptr<UnixStream> ConnectUnix(const std::string& path, int& error) {
  error = 0;
  sockaddr_un address;
  int folder = -1;
  const int fd = SocketFor(path, address, folder, error);
  if (fd < 0) return nullptr;
  int result;
  // connect is retried when a signal interrupts it; on this non-blocking socket a full listen
  // queue fails with EAGAIN instead of waiting.
  do result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  while (result != 0 && errno == EINTR);
  error = result == 0 ? 0 : errno;
  // The folder is needed only while connect resolves the address, so it is closed whatever the
  // result.
  CloseIfOpen(folder);
  if (result != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<UnixStream>(fd);
}

std::unique_ptr<UnixListener> UnixListener::Bind(const std::string& path, int& error) {
  error = 0;
  struct stat st;
  // lstat does not follow a symbolic link at the path; a link is no socket, so it fails with
  // EEXIST instead of its target being replaced.
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = EEXIST;
      return nullptr;
    }
    // ENOENT is accepted because the socket may have vanished between lstat and unlink.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      error = errno;
      return nullptr;
    }
  }
  sockaddr_un address;
  int folder = -1;
  const int fd = SocketFor(path, address, folder, error);
  if (fd < 0) return nullptr;
  // The socket file is born 0600: nobody else may connect even for a moment.
  const mode_t old_mask = ::umask(0177);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // errno is saved at once because the calls that follow, such as closing the folder, may change
  // it before it is reported.
  const int bind_error = errno;
  ::umask(old_mask);
  CloseIfOpen(folder);
  // chmod sets 0600 explicitly, and stat takes the device and inode that identify this socket file
  // for the destructor.
  if (bound != 0 || ::listen(fd, 16) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::stat(path.c_str(), &st) != 0) {
    error = bound != 0 ? bind_error : errno;
    // Once bind succeeded the socket file exists, so a later failure removes it before closing.
    if (bound == 0) ::unlink(path.c_str());
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<UnixListener>(new UnixListener(fd, path, st.st_dev, st.st_ino));
}

UnixListener::UnixListener(int fd, std::string path, dev_t device, ino_t inode)
    : path_(std::move(path)), device_(device), inode_(inode) {
  handle_.fd = fd;
}

UnixListener::~UnixListener() {
  struct stat st;
  // Another program may have put its own socket at the path since; comparing device and inode
  // keeps this destructor from removing a file it did not create.
  if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
    ::unlink(path_.c_str());
  ::close(handle_.fd);
}

std::unique_ptr<UnixStream> UnixListener::Accept() {
  for (;;) {
    // accept4 makes the connection non-blocking and close-on-exec in one call; on the non-blocking
    // listener an empty queue fails with EAGAIN, which gives null.
    const int fd = ::accept4(handle_.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // ECONNABORTED means a client gave up while queued, so the next waiting connection is tried
      // instead.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return nullptr;
    }
    // The file's mode already keeps others out; a peer of another user that
    // got in all the same (a mode changed by hand) is not served.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid != ::geteuid() && peer.uid != 0) {
      ::close(fd);
      continue;
    }
    return std::make_unique<UnixStream>(fd);
  }
}

std::unique_ptr<FileLock> FileLock::TryLock(const std::string& path, int& error) {
  error = 0;
  // O_NOFOLLOW makes a symbolic link at the lock path fail the open instead of locking its target.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // LOCK_NB turns a lock held elsewhere into an immediate failure; the lock lasts while this
  // descriptor is open, so the destructor's close releases it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() { ::close(fd_); }

int MakePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return 0;
  const int err = errno;
  struct stat st;
  // An existing path counts only when it is a directory; a file of that name returns EEXIST.
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return err;
}

}  // namespace platform
