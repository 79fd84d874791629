// The built program on a host with no modem: send and sendlog with /queue
// put one row into the shared outbox, and /action=queue shows the rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "queue_fixture.h"
#include "support/program.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kQuit = "\nPress ENTER to quit\n";

class QueueE2eTest : public QueueTest {
 protected:
  RunResult Run(const std::vector<std::string>& args) const {
    return program_.Run(args, RunOptions().WithEnv("QUORVEX_QUEUE=" + url_));
  }
  Program program_;
};

TEST_F(QueueE2eTest, QueuedSendIsOneOutboxRowAndNoModemIsOpened) {
  // /port= names a device that does not exist: opening it would fail.
  RunResult r = Run({"/port=/dev/ttyQUORVEX9", "/action=sendlog", "/queue", "/mobile=91234567;99876543;12",
                     "/msg=Meeting at 10 ünï"});
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, "Queued => 1\n" + kQuit) << r;
  EXPECT_EQ(r.err, "");
  r = Run({"/action=send", "/queue", "/mobile=99876543", "/msg=second"});
  EXPECT_EQ(r.out, "Queued => 2\n" + kQuit) << r;

  EXPECT_THAT(
      Sql("SELECT concat_ws('|', id, array_to_string(recipients, ';'), text, parts, report, keep_log, "
          "coalesce(device, 'any'), state, attempts) FROM quorvex.outbox ORDER BY id"),
      ::testing::ElementsAre("1|91234567;99876543|Meeting at 10 ünï|1|f|t|COM/dev/ttyQUORVEX9|queued|0",
                             "2|99876543|second|1|f|f|any|queued|0"));
  EXPECT_FALSE(program_.Exists("logs")) << "nothing is sent, so nothing is logged yet";
}

TEST_F(QueueE2eTest, QueueActionListsTheLastRowsAndShowsOne) {
  ASSERT_EQ(Run({"/action=send", "/queue", "/mobile=91234567", "/msg=one"}).exit_code, 0);
  ASSERT_EQ(Run({"/action=send", "/queue", "/mobile=99876543", "/msg=two\x1b]0;title\x07"}).exit_code, 0);
  Sql("UPDATE quorvex.outbox SET state = 'sent', claimed_by = 'gw', claimed_at = now(), attempts = 1, "
      "results = ARRAY['sent'], refs = ARRAY['12,13'] WHERE id = 1");

  RunResult r = Run({"/action=queue"});
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(r.out, MatchesRegex("1 sent @ .+ => 91234567\n2 queued @ .+ => 99876543\n" + kQuit));

  r = Run({"/action=queue", "/mobile=99876543"});
  EXPECT_THAT(r.out, MatchesRegex("2 queued @ .+ => 99876543\n(.|\n)*")) << r;
  EXPECT_THAT(r.out, Not(HasSubstr("91234567")));

  r = Run({"/action=queue", "/msg=1"});
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(r.out, StartsWith("Id: 1\nState: sent\nCreated: "));
  EXPECT_THAT(r.out,
              HasSubstr("\nRecipients: 91234567\nText: one\nParts: 1\nReport: no\nLog: no\n"
                        "Device: any\nAttempts: 1\nClaimed by: gw\nClaimed at: "));
  EXPECT_THAT(r.out, HasSubstr("\nOK => 91234567 (reference 12,13)\n"));

  r = Run({"/action=queue", "/msg=2"});
  EXPECT_THAT(r.out, HasSubstr("Text: two\\x1b]0;title\\x07\n"))
      << "a stored text cannot drive the terminal";

  r = Run({"/action=queue", "/msg=7"});
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.err, "quorvex: queue: no message 7 in the outbox\n");
  r = Run({"/action=queue", "/msg=seven"});
  EXPECT_EQ(r.exit_code, 2) << r;
  EXPECT_EQ(r.out, "Invalid message id (digits)\n" + kQuit);
}

TEST_F(QueueE2eTest, PasswordInTheUrlIsRefusedAndNothingIsQueued) {
  // The profile's Url is used when the environment has none; with a
  // password it is refused before any connection, and never printed.
  const std::string url =
      "postgresql://quorvex:s3cret@localhost:" + std::to_string(TempPostgres::Shared().port()) +
      "/x?host=" + TempPostgres::Shared().folder();
  program_.WriteFile("quorvex.ini", "[Queue]\nUrl=" + url + "\n");
  RunResult r = program_.Run({"/action=send", "/queue", "/mobile=91234567", "/msg=hi"});
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.out, kQuit);
  EXPECT_THAT(r.err, StartsWith("quorvex: queue Url in quorvex.ini [Queue] refused: it holds a password"));
  EXPECT_THAT(r.out + r.err, Not(HasSubstr("s3cret")));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r;

  r = program_.Run({"/action=send", "/queue", "/mobile=91234567", "/msg=hi"},
                   RunOptions().WithEnv("QUORVEX_QUEUE=" + url_ + " password=s3cret"));
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_THAT(r.err, StartsWith("quorvex: queue Url in QUORVEX_QUEUE refused"));
  EXPECT_THAT(r.out + r.err, Not(HasSubstr("s3cret")));
  EXPECT_EQ(SqlValue("SELECT count(*) FROM quorvex.outbox"), "0");
}

TEST_F(QueueE2eTest, NoQueueOrNoDatabaseFailsWithOneLine) {
  RunResult r = program_.Run({"/action=send", "/queue", "/mobile=91234567", "/msg=hi"});
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.err,
            "quorvex: no queue configured: set Url in section [Queue] of quorvex.ini, or QUORVEX_QUEUE\n");

  r = program_.Run({"/action=queue"},
                   RunOptions().WithEnv("QUORVEX_QUEUE=host=" + program_.folder() + " port=1 dbname=x"));
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_THAT(r.err, StartsWith("quorvex: queue: cannot connect to the database: "));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r;
}

}  // namespace
