#pragma once
// An exclusive lock that processes take around a read-change-write of a
// shared file, so no two of them lose each other's change.
#include <string>

namespace platform {

// Holds an exclusive flock for its lifetime, waiting until it is had. The
// lock lives on `lock_path`, created when missing (a file that is replaced
// by rename cannot carry a lock itself). Where that file can neither be
// opened nor created (a folder that takes no new file), the lock is taken on
// `fallback` instead: no rename can happen in such a folder, so the file
// itself stays put. Where neither opens, no lock is held.
class ExclusiveFileLock {
 public:
  ExclusiveFileLock(const std::string& lock_path, const std::string& fallback);
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
