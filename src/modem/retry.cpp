#include "modem/retry.h"

#include "console/console.h"
#include "modem/at.h"
#include "modem/reply_lines.h"
#include "modem/waits.h"
#include "serial/receive_buffer.h"
#include "text/passing_errors.h"

namespace {

constexpr int64_t kFirstWaitMs = 1000;

std::optional<std::string> CodedCause(const std::string& line, std::string_view head,
                                      modem_errors::Family family) {
  if (line.rfind(head, 0) != 0) return std::nullopt;
  const auto code = WholeNumber(std::string_view(line).substr(head.size()));
  const auto cause = code ? modem_errors::PassingCause(family, *code) : std::nullopt;
  if (!cause) return std::nullopt;
  return line + " (" + std::string(*cause) + ")";
}

}  // namespace

std::optional<std::string> PassingFailure(std::string_view reply) {
  const std::string line = ErrorLine(reply);
  if (line.empty()) return "no reply in time";
  if (auto cause = CodedCause(line, "+CMS ERROR: ", modem_errors::Family::kCms)) return cause;
  return CodedCause(line, "+CME ERROR: ", modem_errors::Family::kCme);
}

bool SubmitWithRetries(clsAT& at, int retries, const std::string& number) {
  for (int done = 0;; ++done) {
    if (at.SendPDU()) return true;
    if (done >= retries) return false;
    const std::optional<std::string> cause = PassingFailure(RxBuffer);
    if (!cause) return false;
    const int64_t wait_ms = kFirstWaitMs << done;
    Console->ReportProblem(number + ": " + *cause + "; trying again in " + std::to_string(wait_ms / 1000) +
                           " s (try " + std::to_string(done + 2) + " of " + std::to_string(retries + 1) + ")");
    WaitMs(at.Loop(), wait_ms);
  }
}
