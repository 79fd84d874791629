// The listener's long waits, run in this process on a clock that skips idle
// time: the poll that finds what a modem without notices stored, and a send
// that waits out a modem that has gone away. The listener runs on a thread
// of its own and ends on SIGTERM, as it would as a service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "front/send_handover.h"
#include "store/file.h"
#include "service/listen_action.h"
#include "support/deliver_pdu.h"
#include "support/fake_modem.h"
#include "support/skipping_clock.h"

namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Ge;
using ::testing::HasSubstr;
using ::testing::Le;

class ListenWaitsTest : public ::testing::Test {
 protected:
  ListenWaitsTest() : modem_(links_.Path("modem")) { AddListenAction(); }
  ~ListenWaitsTest() override {
    if (thread_.joinable()) Stop();
  }

  // Time is skipped while skip_ is set and `more` says so.
  void Start(const std::string& options, std::function<bool()> more = [] { return true; }) {
    thread_ = std::thread([this, options, more] {
      status_ = run_.Run("quorvex /action=listen " + modem_.PortOption() + " /ccode=65 " + options, modem_,
                         [this, more] { return skip_.load() && more(); });
    });
    // The stop signal is taken before the first command goes out.
    ASSERT_TRUE(modem_.WaitForCommands(6, 5s));
    std::this_thread::sleep_for(50ms);  // the first listing is read
  }

  int Stop() {
    skip_ = false;
    ::kill(::getpid(), SIGTERM);
    thread_.join();
    return status_;
  }

  // Until `done`, for at most five seconds of real time.
  static bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return done();
  }

  ScopedTempDir links_{"quorvex-link"};
  FakeModem modem_;
  SkippingRun run_;
  std::atomic<bool> skip_{false};
  std::thread thread_;
  int status_ = -1;
};

TEST_F(ListenWaitsTest, ModemWithoutNoticesIsListedEveryPollPeriod) {
  modem_.AddFault("AT+CNMI", Fault::Error());
  Start("/poll=10", [this] { return !modem_.Messages("SM").empty(); });

  modem_.ReceiveMessage("SM", test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, "polled"}));
  skip_ = true;
  modem_.Send("\r\nRING\r\n");  // ends the wait begun before: the next one is skipped
  ASSERT_TRUE(Eventually([&] { return modem_.Messages("SM").empty(); }));
  EXPECT_EQ(Stop(), 0);

  EXPECT_THAT(run_.SpansMs(), ElementsAre(AllOf(Ge(9000), Le(10500)))) << "found by the poll, not before";
  EXPECT_THAT(modem_.Commands(), ElementsAre("AT", "ATE0", "AT+CMGF=0", "AT+CNMI=2,1,0,2,0", "AT+CPMS=\"SM\"",
                                             "AT+CMGL=4", "AT+CMGL=4", "AT+CMGD=1"));
  EXPECT_EQ(run_.TakeErrors(),
            "quorvex: AT+CNMI=2,1,0,2,0: ERROR: new messages are found by the poll every 10 s\n");
  EXPECT_THAT(run_.TakeScreen(), HasSubstr("SMS from 6591234567 (SM 1): polled\n"));
}

TEST_F(ListenWaitsTest, SendWaitsAMinuteForAModemThatIsAwayThenFails) {
  Start("/quiet");
  modem_.Vanish();

  skip_ = true;
  const int64_t asked = run_.clock().NowMs();
  const HandOver handed = HandOverSend({"91234567", "abc", 0, modem_.DeviceName(), true});
  const int64_t answered = run_.clock().NowMs();
  EXPECT_EQ(Stop(), 0);

  EXPECT_TRUE(handed.taken);
  EXPECT_FALSE(handed.ok);
  EXPECT_THAT(handed.output, HasSubstr("Fail => 91234567 @ "));
  EXPECT_THAT(answered - asked, AllOf(Ge(60000), Le(62000)));
  EXPECT_THAT(run_.dir().ReadFile("logs/" + clsFile::LogFileName(LogKind::kSent, std::time(nullptr))),
              HasSubstr("\"Fail\",\"91234567\""));
  // The tries back off: 1 s after the loss, then 2, 4, ... at most 30 s.
  const std::string errors = run_.TakeErrors();
  for (const char* next : {"next in 2 s", "next in 4 s", "next in 8 s", "next in 16 s", "next in 30 s"})
    EXPECT_THAT(errors, HasSubstr(next));
  EXPECT_THAT(errors, ::testing::Not(HasSubstr("next in 32 s")));
}

TEST_F(ListenWaitsTest, ModemThatStopsAnsweringIsTakenForGoneAndReopened) {
  // Each time-out is followed by up to 15 ATs that try to bring the modem
  // back: the skipping goes on across those writes.
  run_.SkipAcrossWrites();
  Start("");
  modem_.AddFault("", Fault::Silence());
  skip_ = true;
  modem_.ReceiveMessage("SM", test_pdu::DeliverPdu({"6591234567", test_pdu::kInternational, "late"}));
  // AT+CMGR, then the listings after its time-out and at the next poll,
  // each after the ATs that try to bring the modem back (15 a time-out): no
  // answer to any of them. The reopened link's first AT goes unanswered too.
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::string> c = modem_.Commands();
    return std::count(c.begin(), c.end(), "AT") >= 32;
  }));
  modem_.ClearFaults();
  ASSERT_TRUE(Eventually([&] { return modem_.Messages("SM").empty(); }));
  EXPECT_EQ(Stop(), 0);

  const std::vector<std::string> commands = modem_.Commands();
  EXPECT_EQ(commands[6], "AT+CMGR=1");
  EXPECT_GE(std::count(commands.begin(), commands.end(), "AT+CMGL=4"), 2) << "unanswered, then after the return";
  const std::string screen = run_.TakeScreen();
  EXPECT_THAT(screen, HasSubstr("Link lost: no answer to 3 commands in a row\n"));
  EXPECT_THAT(screen, HasSubstr("Link back on " + modem_.DeviceName()));
  EXPECT_THAT(screen, HasSubstr("(SM 1): late\n")) << "found by the listing after the return";
  EXPECT_THAT(run_.TakeErrors(), HasSubstr("the modem did not answer AT after a time-out"));
}

}  // namespace
