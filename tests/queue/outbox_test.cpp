// Rows are queued, claimed one at a time for a device or for any device,
// and end with their outcome; a row whose gateway vanished is never sent
// twice.
#include "queue/outbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "queue_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class OutboxTest : public QueueTest {
 protected:
  // Each helper builds a fresh Outbox on connection_; a failed enqueue is a test failure and
  // leaves the returned id at 0.
  int64_t Enqueue(std::vector<std::string> recipients, std::string text,
                  std::optional<std::string> device = {}) {
    OutboxMessage m;
    m.recipients = std::move(recipients);
    m.text = std::move(text);
    m.device = std::move(device);
    int64_t id = 0;
    EXPECT_TRUE(Outbox(*connection_).Enqueue(m, id)) << connection_->LastError();
    return id;
  }
  // An empty result means nothing was left to claim. A failed call is reported as a test failure
  // and also yields an empty result.
  std::optional<OutboxEntry> Claim(const std::string& device, const std::string& claimer) {
    std::optional<OutboxEntry> claimed;
    EXPECT_TRUE(Outbox(*connection_).Claim(device, claimer, claimed)) << connection_->LastError();
    return claimed;
  }

  // Stays null when the base fixture skipped or failed, and no test body runs then.
  std::unique_ptr<QueueConnection> connection_ = nullptr;
  void SetUp() override {
    QueueTest::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) connection_ = Connect();
  }
};

TEST_F(OutboxTest, ClaimTakesOwnAndAnyDevicesRowsInOrderAndKeepsTheOutcome) {
  OutboxMessage asked;
  asked.recipients = {"6591234567", "6598765432"};
  // Quotes, a backslash and non-ASCII letters check that the text comes back unchanged.
  asked.text = "Meeting at 10 \"sharp\", 'a' \\ ünï";
  asked.parts = 3;
  asked.report = true;
  asked.keep_log = false;
  asked.device = "COM/dev/ttyUSB0";
  int64_t first = 0;
  ASSERT_TRUE(Outbox(*connection_).Enqueue(asked, first));
  const int64_t for_other = Enqueue({"91234567"}, "not ours", "COM/dev/ttyUSB1");
  const int64_t for_any = Enqueue({"91234567"}, "anyone's");

  // Rows are claimed in id order, and a device's own row is eligible alongside rows for any
  // device.
  const auto a = Claim("COM/dev/ttyUSB0", "host:1:usb0");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->id, first);
  EXPECT_EQ(a->message.recipients, asked.recipients);
  EXPECT_EQ(a->message.text, asked.text);
  EXPECT_EQ(a->message.parts, 3);
  EXPECT_TRUE(a->message.report);
  EXPECT_FALSE(a->message.keep_log);
  EXPECT_EQ(a->message.device, asked.device);
  EXPECT_EQ(a->state, "sending");
  EXPECT_EQ(a->claimed_by, "host:1:usb0");
  // Claiming sets the claimer, the claim time, the state 'sending' and a first attempt.
  EXPECT_TRUE(a->claimed_at);
  EXPECT_EQ(a->attempts, 1);

  const auto b = Claim("COM/dev/ttyUSB0", "host:1:usb0");
  ASSERT_TRUE(b);
  // The row for COM/dev/ttyUSB1 is passed over, so this device's next row is the one with no
  // device.
  EXPECT_EQ(b->id, for_any) << "the other device's row is passed over";
  EXPECT_FALSE(b->message.device);
  EXPECT_FALSE(Claim("COM/dev/ttyUSB0", "host:1:usb0")) << "nothing left for this device";

  // Outcome: one recipient sent in two parts, one failed.
  ASSERT_TRUE(
      Outbox(*connection_)
          .RecordOutcome(first, "host:1:usb0", {{"6591234567", true, {12, 13}}, {"6598765432", false, {}}}));
  ASSERT_TRUE(Outbox(*connection_).RecordOutcome(for_any, "host:1:usb0", {{"91234567", true, {7}}}));
  std::optional<OutboxEntry> row;
  ASSERT_TRUE(Outbox(*connection_).Find(first, row));
  ASSERT_TRUE(row);
  // One failed recipient makes the whole row 'failed', even though the other one was sent.
  EXPECT_EQ(row->state, "failed");
  ASSERT_EQ(row->outcome.size(), 2u);
  EXPECT_TRUE(row->outcome[0].sent);
  EXPECT_THAT(row->outcome[0].references, ElementsAre(12, 13));
  EXPECT_FALSE(row->outcome[1].sent);
  // Each refs entry joins one recipient's part references with commas, and the entries are joined
  // with ';', so the failed recipient leaves a trailing ';'. The unclaimed row prints only
  // "queued", since concat_ws drops NULLs.
  EXPECT_THAT(Sql("SELECT concat_ws(' ', state, array_to_string(results, ','), array_to_string(refs, ';')) "
                  "FROM quorvex.outbox ORDER BY id"),
              ElementsAre("failed sent,failed 12,13;", "queued", "sent sent 7"));
  EXPECT_THAT(Sql("SELECT id::text FROM quorvex.outbox WHERE state = 'queued'"),
              ElementsAre(std::to_string(for_other)));
}

TEST_F(OutboxTest, OutcomeOnlyFromTheClaimerAndForTheRowsRecipients) {
  const int64_t id = Enqueue({"91234567", "99876543"}, "hi");
  ASSERT_TRUE(Claim("COM1", "gateway-a"));
  Outbox outbox(*connection_);
  // Another gateway cannot record an outcome, and the error names that gateway.
  EXPECT_FALSE(outbox.RecordOutcome(id, "gateway-b", {{"91234567", true, {}}, {"99876543", true, {}}}));
  EXPECT_THAT(connection_->LastError(), HasSubstr("is not being sent by gateway-b"));
  EXPECT_FALSE(outbox.RecordOutcome(id, "gateway-a", {{"99876543", true, {}}, {"91234567", true, {}}}))
      << "results follow the recipients' order";
  // Fewer results than recipients are refused as well.
  EXPECT_FALSE(outbox.RecordOutcome(id, "gateway-a", {{"91234567", true, {}}}));
  // None of the refused outcomes changed the row.
  EXPECT_EQ(SqlValue("SELECT state FROM quorvex.outbox"), "sending");
  EXPECT_TRUE(outbox.RecordOutcome(id, "gateway-a", {{"91234567", true, {}}, {"99876543", true, {}}}));
  // A second outcome is refused, and the row keeps its first one.
  EXPECT_FALSE(outbox.RecordOutcome(id, "gateway-a", {{"91234567", false, {}}, {"99876543", false, {}}}))
      << "an outcome is recorded once";
  EXPECT_EQ(SqlValue("SELECT state FROM quorvex.outbox"), "sent");
}

TEST_F(OutboxTest, TwoGatewaysClaimingTogetherNeverTakeTheSameRow) {
  constexpr int kRows = 1000;
  // Recipients are "9" plus n padded to seven digits, e.g. n = 42 gives 90000042; no row names a
  // device, so both gateways may claim any of them.
  Sql("INSERT INTO quorvex.outbox (recipients, text) "
      "SELECT ARRAY['9' || lpad(n::text, 7, '0')], 'row ' || n FROM generate_series(1, $1::integer) AS n",
      {std::to_string(kRows)});
  // Each thread writes only its own slot, and all threads are joined before any slot is read.
  std::vector<int64_t> taken[2];
  std::string errors[2];
  std::vector<std::thread> gateways;
  for (int g = 0; g < 2; ++g) {
    gateways.emplace_back([&, g] {
      // Each thread has its own connection, so the claims race in separate sessions.
      QueueConnection connection(url_, clock_);
      // A failed connect leaves this gateway's list empty, which the later check that both
      // gateways took rows catches.
      if (!connection.Connect()) return;
      Outbox outbox(connection);
      const std::string claimer = "gateway-" + std::to_string(g);
      for (;;) {
        std::optional<OutboxEntry> row;
        if (!outbox.Claim(g == 0 ? "COM1" : "COM2", claimer, row)) {
          errors[g] = connection.LastError();
          return;
        }
        // An empty claim means the outbox is drained for this gateway.
        if (!row) return;
        taken[g].push_back(row->id);
        if (!outbox.RecordOutcome(row->id, claimer, {{row->message.recipients[0], true, {1}}})) {
          errors[g] = connection.LastError();
          return;
        }
      }
    });
  }
  for (std::thread& t : gateways) t.join();
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  std::set<int64_t> all(taken[0].begin(), taken[0].end());
  // insert() returns false for an id already present, i.e. a row both gateways took.
  for (int64_t id : taken[1]) EXPECT_TRUE(all.insert(id).second) << "row " << id << " claimed twice";
  EXPECT_EQ(all.size(), static_cast<size_t>(kRows));
  EXPECT_GT(taken[0].size(), 0u);
  EXPECT_GT(taken[1].size(), 0u) << "both gateways took rows";
  // Every row was sent by its first and only claim.
  EXPECT_EQ(SqlValue("SELECT count(*) FROM quorvex.outbox WHERE state = 'sent' AND attempts = 1"),
            std::to_string(kRows));
}

TEST_F(OutboxTest, RowLeftSendingTenMinutesBecomesUnknownAndIsNeverClaimedAgain) {
  const int64_t abandoned = Enqueue({"91234567"}, "gateway died");
  const int64_t slow = Enqueue({"91234567"}, "still sending");
  ASSERT_TRUE(Claim("COM1", "dead"));
  ASSERT_TRUE(Claim("COM1", "alive"));
  // 601 s and 590 s lie on either side of the ten-minute (600 s) age, so only `abandoned` is old
  // enough to be marked.
  Sql("UPDATE quorvex.outbox SET claimed_at = now() - interval '601 seconds' WHERE id = $1::bigint",
      {std::to_string(abandoned)});
  Sql("UPDATE quorvex.outbox SET claimed_at = now() - interval '590 seconds' WHERE id = $1::bigint",
      {std::to_string(slow)});

  std::vector<int64_t> marked;
  ASSERT_TRUE(Outbox(*connection_).MarkAbandoned(marked));
  EXPECT_THAT(marked, ElementsAre(abandoned));
  EXPECT_THAT(Sql("SELECT state FROM quorvex.outbox ORDER BY id"), ElementsAre("unknown", "sending"));
  // The only other row still 'sending' is `slow`, so nothing is claimable.
  EXPECT_FALSE(Claim("COM1", "another")) << "an unknown row is never sent again by itself";
  ASSERT_TRUE(Outbox(*connection_).MarkAbandoned(marked));
  // The vector is refilled rather than appended to, and a row already 'unknown' is not marked
  // again.
  EXPECT_THAT(marked, ElementsAre());

  // The gateway that took it may still tell how it went, if it comes back.
  EXPECT_TRUE(Outbox(*connection_).RecordOutcome(abandoned, "dead", {{"91234567", true, {3}}}));
  // Recording its outcome takes the row from 'unknown' to 'sent'.
  EXPECT_EQ(SqlValue("SELECT state FROM quorvex.outbox WHERE id = $1::bigint", {std::to_string(abandoned)}),
            "sent");
}

TEST_F(OutboxTest, LastRowsOldestFirstOptionallyForSomeNumbers) {
  // Odd rows go to 91111111 and even rows to 92222222, and every row also goes to 93333333.
  for (int i = 1; i <= 25; ++i)
    Enqueue({i % 2 ? "91111111" : "92222222", "93333333"}, "n" + std::to_string(i));
  std::vector<OutboxEntry> rows;
  ASSERT_TRUE(Outbox(*connection_).Last(3, {}, rows));
  std::vector<std::string> texts;
  for (const OutboxEntry& e : rows) texts.push_back(e.message.text);
  // The newest three rows are returned, oldest first.
  EXPECT_THAT(texts, ElementsAre("n23", "n24", "n25"));
  ASSERT_TRUE(Outbox(*connection_).Last(3, {"92222222", "90000000"}, rows));
  texts.clear();
  for (const OutboxEntry& e : rows) texts.push_back(e.message.text);
  // A row matches if any of its recipients is among the numbers given; 90000000 matches none,
  // leaving only the even rows.
  EXPECT_THAT(texts, ElementsAre("n20", "n22", "n24"));
}

TEST(ClaimerNameTest, NamesHostProcessAndDevice) {
  // Only the end of the name, the process id and then the device, is checked.
  EXPECT_THAT(ClaimerName("COM/dev/ttyUSB0"),
              ::testing::EndsWith(":" + std::to_string(::getpid()) + ":COM/dev/ttyUSB0"));
}

}  // namespace
