// The tables are made on first use, by whichever gateway comes first, and
// a schema newer than the program is left alone.
#include "queue/queue_schema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "queue_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using QueueSchemaTest = QueueTest;

TEST_F(QueueSchemaTest, MadeOnceWhetherGatewaysComeOneAfterAnotherOrTogether) {
  // Two gateways connecting at the same moment to an empty database.
  bool connected[2] = {false, false};
  std::string errors[2];
  std::vector<std::thread> gateways;
  for (int i = 0; i < 2; ++i) {
    gateways.emplace_back([&, i] {
      QueueConnection connection(url_, clock_);
      connected[i] = connection.Connect();
      errors[i] = connection.LastError();
    });
  }
  for (std::thread& t : gateways) t.join();
  EXPECT_TRUE(connected[0]) << errors[0];
  EXPECT_TRUE(connected[1]) << errors[1];

  // And once more on a connection that finds everything there.
  auto again = Connect();
  std::string error;
  EXPECT_TRUE(EnsureQueueSchema(*again, error)) << error;
  EXPECT_THAT(Sql("SELECT version FROM quorvex.schema_version"), ElementsAre("1"));
  EXPECT_THAT(Sql("SELECT table_name FROM information_schema.tables WHERE table_schema = 'quorvex' "
                  "ORDER BY table_name"),
              ElementsAre("inbox", "outbox", "reports", "schema_version"));
  EXPECT_EQ(terminal_.TakeErrors(), "");
}

TEST_F(QueueSchemaTest, NewerSchemaIsRefusedAndLeftAsItIs) {
  Sql("INSERT INTO quorvex.schema_version (version) VALUES (2)");
  QueueConnection connection(url_, clock_);
  EXPECT_FALSE(connection.Connect());
  EXPECT_FALSE(connection.Connected());
  EXPECT_THAT(terminal_.TakeErrors(),
              HasSubstr("quorvex: queue: the database's queue tables are not usable: the queue's schema is "
                        "version 2, newer than this program knows (1)"));
  EXPECT_THAT(Sql("SELECT version FROM quorvex.schema_version ORDER BY 1"), ElementsAre("1", "2"));
}

}  // namespace
