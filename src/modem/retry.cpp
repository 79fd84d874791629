/*
 * Decides whether a failed message submission may be tried again, and repeats SendPDU with a wait
 * that doubles each time. After each failed SendPDU, SubmitWithRetries reads the failed reply from
 * RxBuffer and asks PassingFailure. PassingFailure sorts that reply by the +CMS or +CME code on
 * its error line.
 */
#include "modem/retry.h"

#include "console/console.h"
#include "modem/at.h"
#include "modem/reply_lines.h"
#include "modem/waits.h"
#include "serial/receive_buffer.h"
#include "text/modem_errors.h"
#include "text/passing_errors.h"

namespace {

constexpr int64_t kFirstWaitMs = 1000;

// The code after `head` when the line starts with it.
std::optional<int> CodeAfter(const std::string& line, std::string_view head) {
  // rfind at position 0 is a case-sensitive starts-with test; WholeNumber then refuses a code with
  // further text after it.
  if (line.rfind(head, 0) != 0) return std::nullopt;
  return WholeNumber(std::string_view(line).substr(head.size()));
}

}  // namespace

std::optional<std::string> PassingFailure(std::string_view reply) {
  const std::string line = ErrorLine(reply);
  // A reply without any error line is taken as a time-out, which always counts as passing.
  if (line.empty()) return "no reply in time";
  const auto cms = CodeAfter(line, "+CMS ERROR: ");
  const auto cme = CodeAfter(line, "+CME ERROR: ");
  if (!(cms && text::IsPassingCmsError(*cms)) && !(cme && text::IsPassingCmeError(*cme))) return std::nullopt;
  const std::string_view meaning = text::ErrorLineMeaning(line);
  return meaning.empty() ? line : line + " (" + std::string(meaning) + ")";
}

bool SubmitWithRetries(clsAT& at, int retries, const std::string& number) {
  for (int done = 0;; ++done) {
    if (at.SendPDU()) return true;
    if (done >= retries) return false;
    const std::optional<std::string> cause = PassingFailure(RxBuffer);
    if (!cause) return false;
    // done counts the failed tries: the wait is 1 s after the first, 2 s after the second and 4 s
    // after the third. With retries at 0, the first failure returns before any wait.
    const int64_t wait_ms = kFirstWaitMs << done;
    Console->ReportProblem(number + ": " + *cause + "; trying again in " + std::to_string(wait_ms / 1000) +
                           " s (try " + std::to_string(done + 2) + " of " + std::to_string(retries + 1) + ")");
    WaitMs(at.Loop(), wait_ms);
  }
}
