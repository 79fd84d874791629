/*
 * Opens the file once and judges it through that same descriptor: a regular file of the effective
 * user, with no group or other access, counts as private. The fstat result fills the mode,
 * identity text and privacy of PrivateRead, and content is filled only for a private file read
 * without error.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr mode_t kSharedBits = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

Privacy PrivacyOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return Privacy::kNotRegular;
  if (st.st_uid != ::geteuid()) return Privacy::kOtherOwner;
  if ((st.st_mode & kSharedBits) != 0) return Privacy::kSharedAccess;
  return Privacy::kPrivate;
}

}  // namespace

PrivateRead ReadPrivateFile(const std::string& path, size_t limit, std::string& content) {
  PrivateRead result;
  // Non-blocking, so a FIFO put in its place cannot hold the program up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    result.error = errno;
  } else {
    result.mode = st.st_mode & 07777;
    result.identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                      std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec);
    result.privacy = PrivacyOf(st);
  }
  std::string read;
  // A file of another kind, another owner or shared access is never read, and content keeps
  // whatever it held.
  if (result.error == 0 && result.privacy == Privacy::kPrivate) {
    char buf[256];
    while (read.size() <= limit) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result.error = errno;
      if (n <= 0) break;
      read.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  // Reading stops only once more than limit bytes are held, so it may overshoot by up to one
  // buffer. With a limit of 100, a single 256-byte read leaves 256 bytes, which this cuts to 101.
  if (read.size() > limit + 1) read.resize(limit + 1);
  if (result.error == 0 && result.privacy == Privacy::kPrivate) content = std::move(read);
  return result;
}

}  // namespace platform
