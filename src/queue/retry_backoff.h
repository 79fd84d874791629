#pragma once
// When to try a lost database connection again: at once, then after 1 s,
// 2 s, 4 s, ... and never more than 30 s apart, until a try succeeds.
#include <cstdint>

class RetryBackoff {
 public:
  static constexpr int64_t kFirstDelayMs = 1000;
  static constexpr int64_t kLongestDelayMs = 30000;

  // Whether a try may start at now_ms.
  bool MayTry(int64_t now_ms) const { return now_ms >= next_try_ms_; }
  // A try failed at now_ms: the next waits one step longer than the last.
  void Failed(int64_t now_ms);
  // A try succeeded: the next failure starts over at once.
  void Succeeded();
  // Milliseconds from now_ms until the next try may start (0 when it may now).
  int64_t WaitMs(int64_t now_ms) const { return next_try_ms_ > now_ms ? next_try_ms_ - now_ms : 0; }

 private:
  int64_t next_try_ms_ = INT64_MIN;
  int64_t delay_ms_ = 0;  // the wait after the last failure; 0 before any
};
