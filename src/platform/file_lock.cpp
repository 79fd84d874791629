#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

int OpenForLock(const std::string& lock_path, const std::string& fallback) {
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A lock file of another user that we may only read still takes a flock.
  if (fd < 0) fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = ::open(fallback.c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

}  // namespace

ExclusiveFileLock::ExclusiveFileLock(const std::string& lock_path, const std::string& fallback)
    : fd_(OpenForLock(lock_path, fallback)) {
  if (fd_ < 0) return;
  int result;
  do result = ::flock(fd_, LOCK_EX);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets go of the lock
}

}  // namespace platform
