// A database that stays away is tried again at once, then 1, 2, 4 ... and at
// most 30 seconds apart; one success starts the ladder over.
#include "queue/retry_backoff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(RetryBackoffTest, WaitsDoubleUpToThirtySecondsAndStartOverAfterSuccess) {
  RetryBackoff backoff;
  int64_t now = 5000;
  EXPECT_TRUE(backoff.MayTry(now));
  std::vector<int64_t> waits;
  for (int i = 0; i < 8; ++i) {
    backoff.Failed(now);
    waits.push_back(backoff.WaitMs(now));
    EXPECT_FALSE(backoff.MayTry(now + waits.back() - 1));
    now += waits.back();
    EXPECT_TRUE(backoff.MayTry(now));
  }
  EXPECT_THAT(waits, ::testing::ElementsAre(1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000));

  backoff.Succeeded();
  EXPECT_TRUE(backoff.MayTry(now));
  backoff.Failed(now);
  EXPECT_EQ(backoff.WaitMs(now), 1000);
}

}  // namespace
