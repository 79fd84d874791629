/*
 * Each failure doubles the wait (1000, 2000, … 16000, then 30000 ms, not 32000); success resets
 * it.
 */
#include "queue/retry_backoff.h"

#include <algorithm>

void RetryBackoff::Failed(int64_t now_ms) {
  delay_ms_ = delay_ms_ == 0 ? kFirstDelayMs : std::min(delay_ms_ * 2, kLongestDelayMs);
  next_try_ms_ = now_ms + delay_ms_;
}

void RetryBackoff::Succeeded() {
  delay_ms_ = 0;
  next_try_ms_ = INT64_MIN;
}
