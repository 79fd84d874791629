// Listeners with the shared queue, run as a service runs them against fake
// modems on pseudo-terminals: queued rows sent (once each, by whichever
// gateway claims them), a gateway killed while sending, arrivals stored
// before the modem forgets them, and the database going away meanwhile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <thread>

#include "queue/outbox.h"
#include "queue_fixture.h"
#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Builds a delivered-message PDU from sender 6591234567 in international form, carrying `text`.
std::string Pdu(const std::string& text) {
  return test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, text});
}

// A gateway: a fake modem and a listener of its own folder on it.
struct Gateway {
  explicit Gateway(const std::string& link) : modem(link) {}
  // Starts a listener on this modem with /ccode=65 plus `more`, passing the queue URL through
  // QUORVEX_QUEUE; it waits up to 5 s for "Listening on ". A timeout is recorded as a failure, but
  // the listener is still returned.
  std::unique_ptr<RunningProgram> Listen(const std::string& url, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"/action=listen", modem.PortOption(), "/ccode=65"};
    args.insert(args.end(), more.begin(), more.end());
    auto listener = program.Start(args, RunOptions().WithEnv("QUORVEX_QUEUE=" + url));
    EXPECT_TRUE(listener->WaitForOutput("Listening on ", 5s)) << listener->Errors();
    return listener;
  }
  FakeModem modem;
  // Each gateway has its own Program, so ReadLog below reads only that gateway's logs.
  Program program;
};

class ListenQueueTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    // Nothing to connect when the base fixture skipped the test or already failed.
    if (IsSkipped() || HasFatalFailure()) return;
    Connect();  // the schema is made before the listeners race for it
  }

  // Waits until `statement` gives `value`; false after `timeout`.
  bool WaitFor(const std::string& statement, const std::string& value, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Polls every 20 ms and compares the text of the first value, so `value` must be spelled as
    // the database prints it, e.g. "2" for a count.
    while (SqlValue(statement) != value) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // Inserts `rows` rows, row n to "9123" followed by n padded to four digits (n = 7 gives
  // 91230007) with text "row 7". `device` and `keep_log` are pasted as SQL, so a device must be
  // passed already quoted; NULL lets any gateway take the row.
  void Queue(int rows, const std::string& device = "NULL", const std::string& keep_log = "false") {
    Sql("INSERT INTO quorvex.outbox (recipients, text, keep_log, device) SELECT ARRAY['9123' || lpad(n::text, 4, "
        "'0')], 'row ' || n, " + keep_log + ", " + device + " FROM generate_series(1, " + std::to_string(rows) +
        ") AS n");
  }

  ScopedTempDir links_{"quorvex-link"};
};

TEST_F(ListenQueueTest, QueuedMessageIsSentOnItsNotificationAndItsRowRecorded) {
  Gateway gateway(links_.Path("modem"));
  // Only the second CMGS, after its PDU, is refused. Row 1 uses the first and row 2's 99876543 the
  // second, so 99876543 fails.
  gateway.modem.AddFault("AT+CMGS", Fault::CmsError(500).AfterPdu().Nth(2));
  auto listener = gateway.Listen(url_);
  // The third row names another device, so this gateway never claims it.
  Sql("INSERT INTO quorvex.outbox (recipients, text, report, device) VALUES "
      "(ARRAY['91234567'], 'abc', true, NULL), (ARRAY['99876543', '12', '91234567'], 'two', false, NULL), "
      "(ARRAY['91234567'], 'not ours', false, 'COM/x')");

  // The poll is 60 s away: only the notification can bring them this soon.
  ASSERT_TRUE(WaitFor("SELECT count(*) FROM quorvex.outbox WHERE state IN ('sent', 'failed')", "2", 2s))
      << listener->Errors();
  // Two confirmed sends give two references: row 1's recipient and row 2's last recipient. '12'
  // never reached the modem.
  const std::vector<int> references = gateway.modem.References();
  ASSERT_EQ(references.size(), 2u);
  // concat_ws skips NULLs, so the unclaimed row prints only its state and attempts ("queued|0").
  // Row 2's refs keep one empty entry per failed recipient, which gives ";;" before the reference.
  EXPECT_THAT(Sql("SELECT concat_ws('|', state, array_to_string(results, ','), array_to_string(refs, ';'), "
                  "attempts, claimed_by LIKE '%:" + gateway.modem.DeviceName() + "') FROM quorvex.outbox ORDER BY id"),
              ElementsAre("sent|sent|" + std::to_string(references[0]) + "|1|t",
                          "failed|failed,failed,sent|;;" + std::to_string(references[1]) + "|1|t",
                          "queued|0"))
      << "99876543 was refused, '12' is no number; the last row is another device's";
  EXPECT_THAT(gateway.modem.SentPdus().front(), HasSubstr("0361F118")) << "abc, as a send sends it";
  ASSERT_TRUE(listener->WaitForOutput("Queued message 2 to 99876543;12;91234567: failed\n", 1s))
      << listener->Output();
  // The send log has one line per recipient actually tried, in order; '12' gets none, so
  // 99876543's failure is the second line.
  const std::vector<std::string> log = text::Split(gateway.program.ReadLog("OutSMS_"), "\n");
  ASSERT_GE(log.size(), 3u);
  EXPECT_THAT(log[0], HasSubstr("\"Sent\",\"91234567\""));
  EXPECT_THAT(log[1], HasSubstr("\"Fail\",\"99876543\""));
  EXPECT_THAT(log[2], HasSubstr("\"Sent\",\"91234567\""));

  // SIGTERM ends the listener normally with exit code 0.
  listener->Signal(SIGTERM);
  const RunResult r = listener->Wait(10s);
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_THAT(r.err, HasSubstr("99876543 not sent")) << "the send's own problem lines";
}

TEST_F(ListenQueueTest, TwoListenersDrainTheOutboxEachRowSentOnce) {
  constexpr int kRows = 1000;
  Gateway a(links_.Path("a"));
  Gateway b(links_.Path("b"));
  auto first = a.Listen(url_);
  auto second = b.Listen(url_);
  const auto start = std::chrono::steady_clock::now();
  // The clock starts before the rows are queued, so the figure includes the time the listeners
  // take to be told of them.
  Queue(kRows);

  ASSERT_TRUE(WaitFor("SELECT count(*) FROM quorvex.outbox WHERE state = 'sent'", std::to_string(kRows), 60s))
      << first->Errors() << second->Errors();
  const auto took = std::chrono::steady_clock::now() - start;
  // No row was claimed more than once.
  EXPECT_EQ(SqlValue("SELECT count(*) FROM quorvex.outbox WHERE attempts <> 1"), "0");
  EXPECT_EQ(a.modem.SentPdus().size() + b.modem.SentPdus().size(), static_cast<size_t>(kRows))
      << "each row went out once";
  // Each listener's rows carry its own claimer name, so two groups means both gateways sent some.
  EXPECT_THAT(Sql("SELECT count(*) FROM quorvex.outbox GROUP BY claimed_by"), ::testing::SizeIs(2))
      << "both took their share";
  std::cout << "[ figures  ] " << kRows << " rows drained by two listeners in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

TEST_F(ListenQueueTest, ListenerKilledWhileSendingLeavesItsRowUnknownNeverSentTwice) {
  Gateway dying(links_.Path("dying"));
  // The first send's confirmation is held back for 5 s, long enough to kill the listener while its
  // row is in 'sending'.
  dying.modem.AddFault("AT+CMGS", Fault::Delay(5s).AfterPdu());  // no confirmation for a while
  auto listener = dying.Listen(url_);
  Queue(5);
  // Exactly one row is in hand when the kill comes; the other four are still queued.
  ASSERT_TRUE(WaitFor("SELECT count(*) FROM quorvex.outbox WHERE state = 'sending'", "1", 3s));
  listener->Signal(SIGKILL);
  listener->Wait(5s);

  Gateway other(links_.Path("other"));
  auto survivor = other.Listen(url_);
  // The second gateway sends only the four queued rows.
  ASSERT_TRUE(WaitFor("SELECT count(*) FROM quorvex.outbox WHERE state = 'sent'", "4", 5s)) << survivor->Errors();
  EXPECT_EQ(SqlValue("SELECT state FROM quorvex.outbox WHERE id = 1"), "sending")
      << "the row in hand is not taken again";

  // The sweep of gateways, with an age short enough for the test.
  std::vector<int64_t> marked;
  // An age of 0 lets the sweep mark any row still 'sending', which at this point is only row 1.
  ASSERT_TRUE(Outbox(*look_).MarkAbandoned(marked, 0));
  EXPECT_THAT(marked, ElementsAre(1));
  // Marking a row unknown does not count another attempt.
  EXPECT_EQ(SqlValue("SELECT concat_ws('|', state, attempts) FROM quorvex.outbox WHERE id = 1"), "unknown|1");
  // Gives the survivor time to act on the unknown row; the send count staying at 4 shows it does
  // not.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(other.modem.SentPdus().size(), 4u);
}

TEST_F(ListenQueueTest, ArrivalsAreInTheDatabaseBeforeTheyLeaveTheModem) {
  Gateway gateway(links_.Path("modem"));
  // Deletion is held back by 1 s, so the database is read below while the delete is still pending
  // at the modem.
  gateway.modem.AddFault("AT+CMGD", Fault::Delay(1s));
  auto listener = gateway.Listen(url_, {"/newsms=file"});
  // The listener's start-up has reached the modem before any message arrives.
  ASSERT_TRUE(gateway.modem.WaitForCommands(6, 5s));

  const size_t before = gateway.modem.Commands().size();
  gateway.modem.ReceiveMessage("SM", Pdu("stored first"));
  // Two more commands arrive after the message, and the last of them must ask to delete message 1.
  ASSERT_TRUE(gateway.modem.WaitForCommands(before + 2, 2s));
  ASSERT_EQ(gateway.modem.Commands().back(), "AT+CMGD=1");
  EXPECT_EQ(SqlValue("SELECT concat_ws('|', device, sender, text, centre) FROM quorvex.inbox"),
            gateway.modem.DeviceName() + "|6591234567|stored first|6512345678")
      << "committed when the deletion was asked for";
  EXPECT_THAT(gateway.program.ReadLog("InSMS_"), HasSubstr("stored first")) << "the local reaction ran too";

  listener->Signal(SIGTERM);
  EXPECT_EQ(listener->Wait(10s).exit_code, 0);
}

TEST_F(ListenQueueTest, DatabaseAwayWhileMessagesArriveLosesNothingAndReactsOnce) {
  Gateway gateway(links_.Path("modem"));
  auto listener = gateway.Listen(url_, {"/newsms=file"});
  ASSERT_TRUE(gateway.modem.WaitForCommands(6, 5s));
  TempPostgres& server = TempPostgres::Shared();
  look_.reset();
  struct StartedAgain {
    // Runs when the test leaves by any route, including a failed ASSERT, so the shared server is
    // up again for later tests.
    ~StartedAgain() { TempPostgres::Shared().Start(); }  // for the tests after this one, whatever happens
  } started_again;
  ASSERT_TRUE(server.Stop()) << server.Failure();

  gateway.modem.ReceiveMessage("SM", Pdu("while away 1"));
  gateway.modem.ReceiveMessage("SM", Pdu("while away 2"));
  // The listener has reacted to both messages while the database is down.
  ASSERT_TRUE(listener->WaitForOutput("): while away 2", 3s)) << listener->Output() << listener->Errors();
  // A listing (the link reopened) meets them again: they wait, unreacted.
  gateway.modem.Vanish();
  // The link drops and comes back, so the listener meets both messages again when it lists them.
  gateway.modem.Return();
  ASSERT_TRUE(listener->WaitForOutput("Link back on", 5s)) << listener->Errors();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(gateway.modem.Messages("SM").size(), 2u) << "kept until stored";
  // Splitting on the text gives two pieces only when it appears exactly once.
  EXPECT_EQ(text::Split(listener->Output(), "while away 1").size(), 2u) << "reacted to once";
  EXPECT_THAT(listener->Errors(), HasSubstr("SMS SM 1 stays in the modem until the database stores it"));

  ASSERT_TRUE(server.Start()) << server.Failure();
  // A generous deadline, since the listener has to reconnect and store both messages before
  // deleting them.
  const auto end = std::chrono::steady_clock::now() + 40s;
  while (!gateway.modem.Messages("SM").empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(gateway.modem.Messages("SM").size(), 0u) << listener->Errors();
  EXPECT_THAT(Sql("SELECT text FROM quorvex.inbox ORDER BY id"), ElementsAre("while away 1", "while away 2"));
  const std::string log = gateway.program.ReadLog("InSMS_");
  // Storing the messages later does not run the local reaction a second time.
  EXPECT_EQ(text::Split(log, "while away 1").size(), 2u) << log;

  listener->Signal(SIGTERM);
  EXPECT_EQ(listener->Wait(10s).exit_code, 0);
}

TEST_F(ListenQueueTest, ListenerWithAPasswordInItsUrlDoesNotStart) {
  Gateway gateway(links_.Path("modem"));
  // A password is appended to the URL in QUORVEX_QUEUE.
  const RunResult r = gateway.program.Run({"/action=listen", gateway.modem.PortOption()},
                                          RunOptions().WithEnv("QUORVEX_QUEUE=" + url_ + " password=s3cret"));
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_THAT(r.err, ::testing::StartsWith("quorvex: queue Url in QUORVEX_QUEUE refused"));
  // The secret is not echoed in either stream.
  EXPECT_THAT(r.out + r.err, Not(HasSubstr("s3cret")));
  EXPECT_TRUE(gateway.modem.Commands().empty()) << "the modem is not touched";
}

}  // namespace
