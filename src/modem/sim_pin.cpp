// The SIM PIN: asked for with AT+CPIN? before an action's first command and
// given at most once, since three wrong PINs lock the SIM.
#include <algorithm>

#include "console/console.h"
#include "modem/at.h"
#include "modem/operations.h"
#include "modem/reply_lines.h"
#include "modem/status_text.h"
#include "modem/waits.h"
#include "serial/receive_buffer.h"

namespace {

constexpr int16_t kAskSeconds = 5;
constexpr int16_t kPinSeconds = 10;
constexpr int64_t kReadyMs = 20000;
constexpr int64_t kReadyPollMs = 1000;
const std::string kAsk = "AT+CPIN?";

// What the SIM asks for ("READY", "SIM PIN", ...); "" when the modem
// answered with an error or not at all.
std::string SimCode(const clsAT::Exchanged& answer) {
  if (answer.outcome != clsAT::Outcome::kReply) return "";
  return ResponseValue(answer.reply, kAsk, "+CPIN:").value_or("");
}

// Overwrites text that held the PIN before its memory is given back.
void Wipe(std::string& text) {
  volatile char* p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

// Asks until the SIM reports READY or the time is up.
bool AwaitReady(clsAT& at) {
  EventLoop& loop = at.Loop();
  const int64_t end = LoopNowMs(loop) + kReadyMs;
  for (;;) {
    const int64_t left = end - LoopNowMs(loop);
    if (left <= 0) return false;
    const auto limit = static_cast<int16_t>(std::clamp<int64_t>((left + 999) / 1000, 1, kAskSeconds));
    if (SimCode(at.Query(kAsk, limit)) == "READY") return true;
    WaitMs(loop, std::min(kReadyPollMs, end - LoopNowMs(loop)));
  }
}

// Sends the PIN once; true when the modem took it.
bool SendPin(clsAT& at, const std::string& pin, const std::string& source) {
  std::string command = "AT+CPIN=" + pin;
  clsAT::Exchanged answer = at.Query(command, kPinSeconds);
  Wipe(command);
  std::string error = ErrorLine(answer.reply);
  if (error.find(pin) != std::string::npos) error.clear();  // an echo run into the error line
  error = Printable(error);
  Wipe(answer.reply);
  Wipe(RxBuffer);  // the echo of the command
  switch (answer.outcome) {
    case clsAT::Outcome::kReply:
      return true;
    case clsAT::Outcome::kError:
      Console->ReportProblem("the SIM refused the PIN from " + source + (error.empty() ? "" : " (" + error + ")") +
                             "; it is not sent again, as three wrong PINs lock the SIM");
      return false;
    case clsAT::Outcome::kTimeOut:
      break;
  }
  Console->ReportProblem("no answer to the PIN from " + source + " within " + std::to_string(kPinSeconds) +
                         " s; it is not sent again, as three wrong PINs lock the SIM");
  return false;
}

}  // namespace

SimUnlock UnlockSim(clsAT& at, const std::string& pin, const std::string& source) {
  const clsAT::Exchanged asked = at.Query(kAsk, kAskSeconds);
  const std::string code = SimCode(asked);
  // No PIN is due: the SIM is ready, or only PIN2 (for the phonebook of
  // fixed numbers) is asked for, which messages do not need.
  if (code == "READY" || code == "SIM PIN2" || code == "SIM PUK2") return SimUnlock::kReady;
  if (code.empty()) {
    // The action finds out for itself what a modem that says nothing can do.
    const std::string error = ErrorLine(asked.reply);
    Console->ReportProblem(error.empty() ? "no answer to " + kAsk + " within " + std::to_string(kAskSeconds) + " s"
                                         : "the modem did not say whether the SIM needs its PIN (" +
                                               Printable(error) + ")");
    return SimUnlock::kReady;
  }
  if (code != "SIM PIN") {
    Console->ReportProblem("the SIM asks for " + Printable(code) + ", not for its PIN; the PIN from " + source +
                           " is not sent");
    return SimUnlock::kLocked;
  }
  if (!SendPin(at, pin, source)) return SimUnlock::kRefused;
  if (AwaitReady(at)) return SimUnlock::kUnlocked;
  Console->ReportProblem("the SIM took the PIN from " + source + " but did not report READY within " +
                         std::to_string(kReadyMs / 1000) + " s");
  return SimUnlock::kLocked;
}
