#pragma once
// SIGTERM and SIGINT as an event instead of an end: while a StopSignals
// lives, either signal only raises a flag and makes Handle() readable, so a
// long-running action can finish what it holds and end by itself. One at a
// time; the previous handling comes back when it is destroyed.
#include <memory>

#include "platform/waitable.h"

namespace platform {

class StopSignals {
 public:
  // Null, with errno's reason in `error`, when the signals cannot be taken.
  static std::unique_ptr<StopSignals> Take(int& error);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a signal came; Drain() empties it, the flag stays.
  const Waitable* Handle() const { return &handle_; }
  void Drain();
  // The number of the first signal that came; 0 while none has.
  int Raised() const;

 private:
  StopSignals(int read_fd, int write_fd);

  Waitable handle_;
  int write_fd_;
};

}  // namespace platform
