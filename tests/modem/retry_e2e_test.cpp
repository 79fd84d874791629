// /retries=N on send: a number whose submission failed with an error that
// passes is tried again after 1 s, 2 s, 4 s ...; errors that won't pass end
// it at once. The waits run on a clock that skips them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/fake_modem.h"
#include "support/program.h"
#include "support/skipping_clock.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string kAbcPdu = "0011000A9156193254760000FF0361F118";
const std::string kSubmit[] = {"AT+CMGS=16", kAbcPdu};

std::vector<std::string> Submissions(int count) {
  std::vector<std::string> commands;
  for (int i = 0; i < count; ++i) commands.insert(commands.end(), std::begin(kSubmit), std::end(kSubmit));
  return commands;
}

std::string Retry(const std::string& cause, int wait_s, int attempt, int of) {
  return "quorvex: 91234567: " + cause + "; trying again in " + std::to_string(wait_s) + " s (try " +
         std::to_string(attempt) + " of " + std::to_string(of) + ")\n";
}

// Each case skips the waits that follow the failing command, the n-th the
// modem took; each such wait, from that command to the program's next write,
// is one span.
TEST(RetryTest, PassingErrorsAreTriedAgainWithGrowingWaits) {
  struct Case {
    const char* note;
    std::vector<std::pair<std::string, Fault>> faults;
    int retries;
    std::vector<std::string> commands;
    std::string result;
    std::string errors;
    std::vector<size_t> failing;   // the commands (counted from 1) after which the program waits
    std::vector<int64_t> waits_ms;  // the back-off, and a time limit that runs out
  };
  const Fault congestion = Fault::CmsError(42).AfterPdu();
  const Case cases[] = {
      {"congestion twice, then taken", {{"AT+CMGS", congestion.Nth(1)}, {"AT+CMGS", congestion.Nth(2)}}, 2,
       Submissions(3), "OK", Retry("+CMS ERROR: 42 (congestion)", 1, 2, 3) + Retry("+CMS ERROR: 42 (congestion)", 2, 3, 3),
       {2, 4}, {1000, 2000}},
      {"a refused number is not tried again", {{"AT+CMGS", Fault::CmsError(21).AfterPdu()}}, 2, Submissions(1), "Fail",
       "", {}, {}},
      {"tries run out", {{"AT+CMGS", Fault::CmsError(500).AfterPdu()}}, 1, Submissions(2), "Fail",
       Retry("+CMS ERROR: 500 (unknown error)", 1, 2, 2), {2}, {1000}},
      {"no retries unless asked", {{"AT+CMGS", congestion}}, 0, Submissions(1), "Fail", "", {}, {}},
      {"a bare ERROR tells nothing: not tried again", {{"AT+CMGS", Fault::Error()}}, 3, {"AT+CMGS=16"}, "Fail", "",
       {}, {}},
      {"no network at the command, the PDU not yet written", {{"AT+CMGS", Fault::CmsError(331).Nth(1)}}, 1,
       {"AT+CMGS=16", "AT+CMGS=16", kAbcPdu}, "OK", Retry("+CMS ERROR: 331 (no network service)", 1, 2, 2), {1},
       {1000}},
      {"no reply at all within the time limit", {{"AT+CMGS", Fault::Silence().AfterPdu().Nth(1)}}, 1,
       {"AT+CMGS=16", kAbcPdu, "AT", "AT+CMGS=16", kAbcPdu},  // brought back before the next try
       "OK", Retry("no reply in time", 1, 2, 2), {2}, {15000 + 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    SkippingRun run;
    run.PhasePerCommand();  // the commands after which the program waits, even when taken in at once
    FakeModem modem;
    for (const auto& [prefix, fault] : c.faults) modem.AddFault(prefix, fault);

    const int status = run.Run("quorvex /action=send " + modem.PortOption() +
                                   " /ccode=65 /mobile=91234567 /msg=abc /retries=" + std::to_string(c.retries),
                               modem, [&] {
                                 const size_t taken = modem.Commands().size();
                                 return std::find(c.failing.begin(), c.failing.end(), taken) != c.failing.end();
                               });

    EXPECT_EQ(status, c.result == "OK" ? 0 : 1);
    EXPECT_EQ(modem.Commands(), c.commands);
    EXPECT_THAT(run.TakeScreen(), HasSubstr(c.result + " => 91234567 @"));
    // The tries, then for a number that stays unsent one line that says why.
    const std::string errors = run.TakeErrors();
    EXPECT_EQ(errors.substr(0, c.errors.size()), c.errors);
    if (c.result == "Fail") {
      EXPECT_THAT(errors.substr(c.errors.size()), StartsWith("quorvex: 91234567 not sent: "));
    } else {
      EXPECT_EQ(errors, c.errors);
    }
    ASSERT_EQ(run.SpansMs().size(), c.waits_ms.size());
    for (size_t i = 0; i < c.waits_ms.size(); ++i) {
      // A time limit counts whole ticks and may end up to a second early.
      EXPECT_GE(run.SpansMs()[i], c.waits_ms[i] - (c.waits_ms[i] > 10000 ? 1000 : 0)) << i;
      EXPECT_LE(run.SpansMs()[i], c.waits_ms[i] + 500) << i;
    }
  }
}

// The same two outcomes from the program as a user runs it.
TEST(RetryTest, ProgramReportsEachTryAndTheOutcome) {
  FakeModem modem;
  Program program;
  modem.AddFault("AT+CMGS", Fault::CmsError(42).AfterPdu().Nth(1));

  const RunResult passing = program.Run(
      {"/action=sendlog", modem.PortOption(), "/ccode=65", "/mobile=91234567", "/msg=abc", "/retries=2"});
  EXPECT_EQ(passing.exit_code, 0) << passing;
  EXPECT_EQ(modem.Commands(), Submissions(2));
  EXPECT_EQ(passing.err, Retry("+CMS ERROR: 42 (congestion)", 1, 2, 3));
  EXPECT_THAT(passing.out, HasSubstr("OK => 91234567 @"));
  EXPECT_THAT(program.ReadLog("OutSMS_"), HasSubstr("\"Sent\",\"91234567\"")) << "one record per number";

  modem.ClearFaults();
  modem.ClearRecord();
  modem.AddFault("AT+CMGS", Fault::CmsError(21).AfterPdu());
  const RunResult refused = program.Run(
      {"/action=send", modem.PortOption(), "/ccode=65", "/mobile=91234567", "/msg=abc", "/retries=2"});
  EXPECT_EQ(refused.exit_code, 1) << refused;
  EXPECT_EQ(modem.Commands(), Submissions(1));
  EXPECT_EQ(refused.err, "quorvex: 91234567 not sent: the message answered +CMS ERROR: 21 (short message transfer rejected)\n")
      << "no try again for an error that won't pass";
  EXPECT_THAT(refused.out, HasSubstr("Fail => 91234567 @"));
}

TEST(RetryTest, RetriesOutsideZeroToFiveFailValidation) {
  FakeModem modem;
  Program program;
  for (const char* value : {"6", "-1", "two", ""}) {
    SCOPED_TRACE(value);
    const RunResult r = program.Run({"/action=send", modem.PortOption(), "/mobile=91234567", "/msg=abc",
                                     std::string("/retries=") + value});
    EXPECT_EQ(r.exit_code, 2) << r;
    EXPECT_EQ(r.out, "Invalid retries (0-5)\n\nPress ENTER to quit\n");
  }
  const RunResult both = program.Run({"/action=send", modem.PortOption(), "/retries=9"});
  EXPECT_EQ(both.out,
            "Text message is empty!\nThe mobile number is missing!\nInvalid retries (0-5)\n\nPress ENTER to quit\n")
      << "after the existing checks, on a line of its own";
  const RunResult other = program.Run({"/action=at", modem.PortOption(), "/msg=AT", "/retries=9"});
  EXPECT_EQ(other.exit_code, 0) << "only the sends check it\n" << other;
  EXPECT_EQ(modem.Commands().size(), 1u);
}

}  // namespace
