// A listening gateway wakes when a row is queued, by us or by plain SQL, and
// not for its own claims; after listening afresh it looks once.
#include "queue/outbox_wakeup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "queue/outbox.h"
#include "queue_fixture.h"

namespace {

using OutboxWakeupTest = QueueTest;
using Ms = std::chrono::milliseconds;

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - since).count();
}

TEST_F(OutboxWakeupTest, QueuedRowWakesTheWaiterAtOnce) {
  auto listening = Connect();
  auto other = Connect();
  OutboxWakeup wakeup(*listening);
  PollWaiter waiter;
  ASSERT_TRUE(wakeup.Arm());
  EXPECT_GE(wakeup.ReadySource().fd, 0);
  EXPECT_TRUE(wakeup.TakeWakeups()) << "listening afresh: look once";
  EXPECT_FALSE(wakeup.TakeWakeups());

  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(wakeup.WaitForWakeup(100, waiter));
  EXPECT_GE(ElapsedMs(started), 100);

  int64_t id = 0;
  OutboxMessage message;
  message.recipients = {"91234567"};
  message.text = "wake";
  ASSERT_TRUE(Outbox(*other).Enqueue(message, id));
  started = std::chrono::steady_clock::now();
  EXPECT_TRUE(wakeup.WaitForWakeup(5000, waiter));
  EXPECT_LT(ElapsedMs(started), 1000);

  // A claim changes the state away from queued: no wake-up for that.
  std::optional<OutboxEntry> claimed;
  ASSERT_TRUE(Outbox(*other).Claim("COM1", "g", claimed));
  EXPECT_FALSE(wakeup.WaitForWakeup(100, waiter));

  // An application that inserts with plain SQL wakes it as well, and many
  // rows in one statement give one wake-up.
  Sql("INSERT INTO quorvex.outbox (recipients, text) SELECT ARRAY['91234567'], 'sql' FROM generate_series(1, "
      "50)");
  EXPECT_TRUE(wakeup.WaitForWakeup(5000, waiter));
  EXPECT_FALSE(wakeup.TakeWakeups());
}

TEST_F(OutboxWakeupTest, ListensAgainAfterTheDatabaseCameBack) {
  auto listening = Connect();
  OutboxWakeup wakeup(*listening);
  PollWaiter waiter;
  ASSERT_TRUE(wakeup.Arm());
  ASSERT_TRUE(wakeup.TakeWakeups());

  TempPostgres& server = TempPostgres::Shared();
  ASSERT_TRUE(server.Stop()) << server.Failure();
  EXPECT_FALSE(wakeup.WaitForWakeup(200, waiter));
  EXPECT_FALSE(listening->Connected());
  ASSERT_TRUE(server.Start()) << server.Failure();
  terminal_.TakeErrors();

  // Rows queued while it was away gave no notification: listening afresh
  // is the wake-up, within the back-off's first steps.
  EXPECT_TRUE(wakeup.WaitForWakeup(5000, waiter));
  Sql("INSERT INTO quorvex.outbox (recipients, text) VALUES (ARRAY['91234567'], 'after')");
  EXPECT_TRUE(wakeup.WaitForWakeup(5000, waiter));
}

}  // namespace
