/*
 * Polls the registration state with AT+CREG? about once a second until the modem reports it is
 * registered or the wait runs out. The waiting happens only on a gate's first Allows call. Its
 * outcome and the last state in words are kept and reused for every later number.
 */
#include "modem/network_wait.h"

#include <algorithm>

#include "console/console.h"
#include "modem/at.h"
#include "modem/reply_lines.h"
#include "modem/status_text.h"
#include "modem/waits.h"

namespace {

constexpr int16_t kAskSeconds = 5;
constexpr int64_t kAskEveryMs = 1000;
const std::string kAsk = "AT+CREG?";

}  // namespace

bool NetworkGate::Allows(const std::string& number) {
  if (wait_seconds_ <= 0) return true;
  if (!asked_) AwaitRegistration();
  if (registered_) return true;
  Console->ReportProblem(number + " not sent: the modem was not registered on the network within " +
                         std::to_string(wait_seconds_) + " s (" + state_ + ")");
  return false;
}

void NetworkGate::AwaitRegistration() {
  asked_ = true;
  registered_ = false;
  EventLoop& loop = at_.Loop();
  const int64_t end = LoopNowMs(loop) + int64_t{wait_seconds_} * 1000;
  for (;;) {
    const int64_t left = end - LoopNowMs(loop);
    // Each query's limit is the time left, rounded up to whole seconds and held between 1 and 5.
    // Example: 2300 ms left gives 3 s; 12 s left gives 5 s.
    const auto limit = static_cast<int16_t>(std::clamp<int64_t>((left + 999) / 1000, 1, kAskSeconds));
    const clsAT::Exchanged answer = at_.Query(kAsk, limit);
    const auto value = answer.outcome == clsAT::Outcome::kReply ? ResponseValue(answer.reply, kAsk, "+CREG:")
                                                                  : std::nullopt;
    const auto stat = value ? RegistrationState(*value) : std::nullopt;
    if (stat && IsRegistered(*stat)) {
      registered_ = true;
      return;
    }
    if (stat) {
      state_ = NetworkStateText(*stat);
    } else if (answer.outcome == clsAT::Outcome::kTimeOut) {
      state_ = "no answer to " + kAsk;
    } else {
      const std::string error = ErrorLine(answer.reply);
      state_ = "unknown: " + (error.empty() ? "no +CREG in the answer" : Printable(error));
    }
    const int64_t now = LoopNowMs(loop);
    // The deadline is checked only after a query, so at least one query is made even when no time
    // is left.
    if (now >= end) return;
    WaitMs(loop, std::min(kAskEveryMs, end - now));
  }
}
