// What arrives is committed by the time the store returns, so the gateway
// may delete it from the modem; while the database is away nothing is
// stored, the gateway keeps the message, and it goes in once the database
// is back.
#include "queue/arrival_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "queue_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Time that moves only when the test says.
class ManualClock : public Clock {
 public:
  int64_t NowMs() const override { return now_ms_; }
  void Advance(int64_t ms) { now_ms_ += ms; }

 private:
  int64_t now_ms_ = 1000000;
};

using ArrivalStoreTest = QueueTest;

TEST_F(ArrivalStoreTest, MessageAndReportAreCommittedWhenStoreReturns) {
  auto connection = Connect();
  ArrivalStore store(*connection);
  int64_t id = 0;
  // A NUL can't be stored as text; it is kept as its visible symbol instead
  // of the message being refused for ever.
  const std::string text = std::string("Grüße 😀 \"quoted\" 'x'; DROP TABLE y; ") + '\0' + "end";
  ASSERT_TRUE(
      store.StoreMessage({"COM/dev/ttyUSB0", "6591234567", text, "2024-Mar-05 12:00:01", "6596845999"}, id))
      << connection->LastError();
  EXPECT_EQ(id, 1);
  // Seen from another session: committed, not just written.
  EXPECT_THAT(Sql("SELECT device || '|' || sender || '|' || text || '|' || sms_time || '|' || centre "
                  "FROM quorvex.inbox"),
              ElementsAre("COM/dev/ttyUSB0|6591234567|Grüße 😀 \"quoted\" 'x'; DROP TABLE y; \u2400end|"
                          "2024-Mar-05 12:00:01|6596845999"));

  ASSERT_TRUE(store.StoreReport(
      {"COM/dev/ttyUSB0", "6591234567", 12, 0, "Delivered", "2024-Mar-05 12:00:01", "2024-Mar-05 12:00:09"},
      id))
      << connection->LastError();
  EXPECT_THAT(
      Sql("SELECT concat_ws('|', device, recipient, reference, status, status_text, submitted, discharged) "
          "FROM quorvex.reports"),
      ElementsAre("COM/dev/ttyUSB0|6591234567|12|0|Delivered|2024-Mar-05 12:00:01|2024-Mar-05 12:00:09"));
}

TEST_F(ArrivalStoreTest, DatabaseAwayStoresNothingThenReconnectsWithBackOff) {
  ManualClock clock;
  auto connection = Connect(&clock);
  ArrivalStore store(*connection);
  TempPostgres& server = TempPostgres::Shared();
  ASSERT_TRUE(server.Stop()) << server.Failure();

  int64_t id = 0;
  EXPECT_FALSE(store.StoreMessage({"COM1", "91234567", "while away", "", ""}, id));
  EXPECT_FALSE(connection->Connected());
  EXPECT_THAT(terminal_.TakeErrors(), HasSubstr("quorvex: queue: connection to the database lost"));

  // Tries at once, then waits 1 s, 2 s before the next tries.
  EXPECT_FALSE(connection->Connect());
  EXPECT_THAT(terminal_.TakeErrors(), HasSubstr("quorvex: queue: cannot connect to the database"));
  EXPECT_EQ(connection->NextTryInMs(), 1000);
  EXPECT_FALSE(connection->Connect());
  EXPECT_EQ(terminal_.TakeErrors(), "") << "no try inside the back-off";
  clock.Advance(1000);
  EXPECT_FALSE(connection->Connect());
  EXPECT_EQ(connection->NextTryInMs(), 2000);

  ASSERT_TRUE(server.Start()) << server.Failure();
  EXPECT_FALSE(connection->Connect()) << "still waiting out the back-off";
  clock.Advance(2000);
  ASSERT_TRUE(connection->Connect()) << connection->LastError();
  ASSERT_TRUE(store.StoreMessage({"COM1", "91234567", "while away", "", ""}, id)) << connection->LastError();
  EXPECT_THAT(Sql("SELECT text FROM quorvex.inbox"), ElementsAre("while away"));
}

}  // namespace
