#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// Closes fd and keeps the first error.
int CloseKeeping(int fd, int err) {
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// The file a write should replace: the target of a symbolic link, else path.
std::string ResolveLink(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string& content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string out;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  int err = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  err = CloseKeeping(fd, err);
  if (err == 0) content = std::move(out);
  return err;
}

int ReadRegularFile(const std::string& path, size_t limit, std::string& content) {
  // Non-blocking, so opening a FIFO never waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode)) err = kNotARegularFile;
  else if (static_cast<unsigned long long>(st.st_size) > limit) err = kFileTooLarge;
  std::string out;
  if (err == 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  while (err == 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > limit) err = kFileTooLarge;  // it grew while we read
    else out.append(buf, static_cast<size_t>(n));
  }
  err = CloseKeeping(fd, err);
  if (err == 0) content = std::move(out);
  return err;
}

int AppendToFile(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = 0;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  struct stat st {};
  const bool sized = err == 0 && ::fstat(fd, &st) == 0;
  if (err == 0 && !sized) err = errno;
  if (err == 0) err = WriteAll(fd, data);
  // A special file (a pipe, /dev/null) has nothing to sync.
  if (err == 0 && ::fdatasync(fd) != 0 && errno != EINVAL) err = errno;
  if (err != 0 && sized && S_ISREG(st.st_mode)) {
    // Nothing of a failed record stays behind; the old content is synced.
    if (::ftruncate(fd, st.st_size) == 0) (void)::fdatasync(fd);
  }
  return CloseKeeping(fd, err);  // closing drops the lock
}

int MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  const int err = errno;
  struct stat st;
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  return err;
}

namespace {

// Rewrites the file where it stands: its inode, owner, group and mode stay.
// Not atomic, so only where a replacement cannot keep what the file is.
int RewriteInPlace(const std::string& target, std::string_view content) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = WriteAll(fd, content);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  return CloseKeeping(fd, err);
}

// Makes the temporary file what the old one was: owner and group first (a
// change of owner may clear mode bits), then the mode. False when the owner
// or group cannot be given to it.
bool TakeOver(int fd, const struct stat& old) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  // A failed chmod only leaves the default permissions: not worth failing for.
  (void)::fchmod(fd, old.st_mode & 07777);
  return true;
}

bool FolderRefused(int err) { return err == EACCES || err == EPERM; }

}  // namespace

int ReplaceFile(const std::string& path, std::string_view content) {
  const std::string target = ResolveLink(path);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;

  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    const int err = errno;
    if (exists && FolderRefused(err)) return RewriteInPlace(target, content);
    if (err != EEXIST || attempt == 99) return err;
  }

  if (exists && !TakeOver(fd, st)) {
    ::close(fd);
    ::unlink(temp.c_str());
    return RewriteInPlace(target, content);
  }
  int err = WriteAll(fd, content);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  err = CloseKeeping(fd, err);
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  // Make the rename itself durable; the new content is already in place.
  const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return 0;
}

bool IsWriteProtected(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string ErrorText(int code) {
  if (code == kNotARegularFile) return "not a regular file";
  if (code == kFileTooLarge) return "larger than the size limit";
  return std::generic_category().message(code);
}

}  // namespace platform
