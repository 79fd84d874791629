#pragma once
// A file that only the running user may read or change, such as one that
// holds a secret. It is opened once and checked and read through the same
// descriptor, so the file checked is the file read.
#include <cstddef>
#include <string>

namespace platform {

enum class Privacy {
  kPrivate,        // a regular file of the running user, no group or other access
  kNotRegular,     // a folder, a device, a pipe
  kOtherOwner,     // belongs to another user
  kSharedAccess,   // group or others may read or write it
};

struct PrivateRead {
  int error = 0;  // errno of the open or the read; 0 when both worked
  Privacy privacy = Privacy::kPrivate;
  unsigned mode = 0;  // the permission bits found, for the message
  // Device, inode, size and time of the last change: another text once the
  // file was written again or replaced.
  std::string identity;
};

// Fills content only when the file opened, is private and was read: at most
// `limit` bytes and one more, so the caller can tell a file too long.
PrivateRead ReadPrivateFile(const std::string& path, size_t limit, std::string& content);

}  // namespace platform
