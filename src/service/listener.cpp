#include "service/listener.h"

#include <algorithm>
#include <csignal>

#include "console/console.h"
#include "console/console_capture.h"
#include "modem/at.h"
#include "modem/listen_setup.h"
#include "modem/notification.h"
#include "modem/operations.h"
#include "platform/event_loop.h"
#include "platform/file_io.h"
#include "platform/stop_signals.h"
#include "serial/comm_port.h"
#include "serial/device_path.h"
#include "serial/receive_buffer.h"
#include "service/handover_server.h"
#include "service/service_output.h"

namespace {

constexpr int kStoppedBySignal = 0;  // it ran until it was told to stop
constexpr int kCouldNotStart = 1;
constexpr int64_t kFirstRetryMs = 1000;
constexpr int64_t kLongestRetryMs = 30000;
// Bounds an idle wait, so a connection that never brings its request is
// dropped in time.
constexpr int64_t kLongestIdleMs = 5000;

const char* SignalName(int number) { return number == SIGINT ? "SIGINT" : "SIGTERM"; }

}  // namespace

Listener::Listener(clsAT& at, EventLoop& loop, ListenSettings settings, HandlerFactory factory)
    : at_(at), loop_(loop), settings_(std::move(settings)), factory_(std::move(factory)) {
  if (!factory_) {
    factory_ = [this](ServiceOutput& out, std::function<bool()> go_on) {
      HandlerSettings handler{settings_.reaction, settings_.memories, settings_.device_name, {}};
      if (queue_) {
        handler.hooks = {[this](const ReceivedSms& sms, const std::vector<StoredAt>&) {
                           return queue_->StoreMessage(sms);
                         },
                         [this](const pdu::StatusReport& report, const StoredAt&) {
                           return queue_->StoreReport(report);
                         }};
      }
      return MakeModemMessageHandler(at_, std::move(handler), out, std::move(go_on));
    };
  }
}

Listener::~Listener() = default;

bool Listener::Stopping() const { return raised_ && raised_() != 0; }

int Listener::Run() {
  ServiceOutput out(*Console);
  out_ = &out;
  int error = 0;
  const std::unique_ptr<platform::StopSignals> signals = platform::StopSignals::Take(error);
  if (!signals) {
    out.Problem("cannot take SIGTERM and SIGINT: " + platform::ErrorText(error));
    return kCouldNotStart;
  }
  raised_ = [&signals] { return signals->Raised(); };
  const uint32_t signal_watch = loop_.AddWatch([&signals] { return signals->Handle(); },
                                               [&signals] { signals->Drain(); });

  int status = kStoppedBySignal;
  {
    HandOverServer server(loop_, settings_.device_name);
    if (!settings_.queue_url.empty()) {
      queue_ = std::make_unique<QueueWorker>(settings_.queue_url, loop_, settings_.device_name,
                                             settings_.poll_seconds, out);
      queue_->Keep();
    }
    handler_ = factory_(out, [this] { return !Stopping() && LinkHealthy(); });
    std::string why;
    if (!server.Open(why)) {
      out.Problem("cannot listen for sends: " + why);
      status = kCouldNotStart;
    } else if (!OpenLink(why)) {
      out.Problem("cannot listen on " + settings_.device_name + ": " + why);
      status = kCouldNotStart;
    } else {
      link_up_ = true;
      out.Event("Listening on " + settings_.device_name + " (poll every " + std::to_string(settings_.poll_seconds) +
                " s)");
      next_poll_ms_ = loop_.clock().NowMs() + PollPeriodMs();
      handler_->HandleStored();
      time_outs_seen_ = at_.TimeOuts();
      Serve(server);
    }
    // No one new can hand over; the link closes before the senders still
    // waiting are told to send themselves, so they find the port free.
    server.StopListening();
    CommPort.reset();
    RxBuffer.clear();
    handler_.reset();
    queue_.reset();
  }
  loop_.RemoveWatch(signal_watch);
  if (status == kStoppedBySignal) out.Event(std::string("Stopped by ") + SignalName(signals->Raised()));
  raised_ = nullptr;
  out_ = nullptr;
  return status;
}

void Listener::Serve(HandOverServer& server) {
  while (!Stopping()) {
    server.DropIdle();
    if (queue_) queue_->Keep();
    if (link_up_ && !LinkHealthy()) LoseLink();
    if (!link_up_) {
      if (loop_.clock().NowMs() >= next_try_ms_) TryReopen();
      // Sends that waited out the link (counted from the loss for those that
      // came before it): they fail at once on the closed link.
      while (!link_up_ && !Stopping()) {
        const HandOverServer::Request* next = server.Next();
        if (next == nullptr || loop_.clock().NowMs() < GiveUpMs(*next)) break;
        RunSend(server);
      }
      if (!link_up_) {
        int64_t until = next_try_ms_;
        if (const HandOverServer::Request* next = server.Next()) until = std::min(until, GiveUpMs(*next));
        IdleUntil(until);
        continue;
      }
    }

    bool busy = HandleNotifications();
    // A command that timed out may have hidden a notification: list again.
    if (at_.TimeOuts() != time_outs_seen_) poll_due_ = true;
    const int64_t now = loop_.clock().NowMs();
    if (now >= next_poll_ms_) {
      poll_due_ = true;
      // The period keeps its phase; polls missed while busy are not made up.
      next_poll_ms_ += (now - next_poll_ms_) / PollPeriodMs() * PollPeriodMs() + PollPeriodMs();
    }
    if (poll_due_ && !Stopping() && LinkHealthy()) {
      poll_due_ = false;
      handler_->HandleStored();
      busy = true;
    }
    time_outs_seen_ = at_.TimeOuts();
    if (!Stopping() && LinkHealthy() && server.Next() != nullptr) {
      RunSend(server);  // one, then the notifications come first again
      busy = true;
    }
    if (queue_ && !Stopping() && LinkHealthy() && ServeQueue()) busy = true;
    if (!busy) {
      int64_t until = next_poll_ms_;
      if (queue_) {
        until = std::min(until, queue_->NextDueMs());
        if (handler_->HasUnstored() && queue_->Connected()) until = std::min(until, next_store_try_ms_);
      }
      IdleUntil(until);
    }
  }
}

bool Listener::ServeQueue() {
  bool busy = false;
  const int64_t now = loop_.clock().NowMs();
  if (handler_->HasUnstored() && queue_->Connected() && now >= next_store_try_ms_) {
    handler_->StoreUnstored();
    // A store that fails with the connection up would fail again at once.
    if (handler_->HasUnstored()) next_store_try_ms_ = now + kFirstRetryMs;
    busy = true;
  }
  if (Stopping() || !LinkHealthy()) return busy;
  const bool sent = queue_->SendOne([this](const SendRequest& request, std::vector<NumberOutcome>& outcomes) {
    const Captured captured = SendCaptured(request, &outcomes);
    out_->Problems(captured.problems);
    return captured.ok;
  });
  return busy || sent;
}

// Nothing to do until `until` unless something happens: a notice or a hang-up
// on the port, a sender, a signal. Half-open connections are looked at again
// within their time.
void Listener::IdleUntil(int64_t until) {
  const int64_t wait = std::clamp<int64_t>(until - loop_.clock().NowMs(), 0, kLongestIdleMs);
  loop_.WaitForEvents(static_cast<int>(wait));
}

int64_t Listener::PollPeriodMs() const { return int64_t{settings_.poll_seconds} * 1000; }

int64_t Listener::GiveUpMs(const HandOverServer::Request& request) const {
  return std::max(request.since_ms, lost_ms_) + kLinkWaitMs;
}

bool Listener::HandleNotifications() {
  bool any = false;
  for (const std::string& line : at_.TakeUnsolicited()) {
    const std::optional<Notification> notification = ParseNotification(line);
    if (!notification) continue;  // a ring, a registration change: not ours
    any = true;
    // A message left now stays stored: the next start or poll takes it.
    if (!Stopping() && LinkHealthy()) handler_->HandleNotified(*notification);
  }
  return any;
}

void Listener::RunSend(HandOverServer& server) {
  const HandOverServer::Request request = *server.Next();
  // The sender prints what this send prints, as if it had sent itself.
  const Captured sent = SendCaptured(request.send, nullptr);
  server.Answer(request.id, sent.ok, sent.output, sent.problems);
  out_->Event("Send to " + OneLine(request.send.numbers) + (sent.ok ? ": OK" : ": failed"));
  out_->Problems(sent.problems);
}

Listener::Captured Listener::SendCaptured(const SendRequest& request, std::vector<NumberOutcome>* outcomes) {
  ConsoleCapture capture;
  Captured sent;
  sent.ok = SendMessages(at_, request, outcomes);
  sent.output = capture.Output();
  sent.problems = capture.Problems();
  return sent;
}

bool Listener::OpenLink(std::string& why) {
  CommPort.reset();
  RxBuffer.clear();
  if (!at_.OpenComm()) {
    CommPort.reset();
    why = "cannot open " + SerialDevicePath(settings_.device_name) + " (missing, not permitted or in use)";
    return false;
  }
  const ListenSetup setup = PrepareToListen(at_);
  if (!setup.ready) {
    CommPort.reset();
    RxBuffer.clear();
    why = setup.problem;
    return false;
  }
  if (!setup.notifications)
    out_->Problem(setup.problem + ": new messages are found by the poll every " +
                  std::to_string(settings_.poll_seconds) + " s");
  return true;
}

bool Listener::LinkHealthy() const {
  return CommPort && CommPort->LinkFault().empty() && at_.SilentInARow() < kSilentExchanges;
}

void Listener::LoseLink() {
  std::string reason = "closed";
  if (CommPort && !CommPort->LinkFault().empty())
    reason = CommPort->LinkFault();
  else if (at_.SilentInARow() >= kSilentExchanges)
    reason = "no answer to " + std::to_string(kSilentExchanges) + " commands in a row";
  CommPort.reset();
  RxBuffer.clear();
  at_.TakeUnsolicited();  // from a modem that is gone
  link_up_ = false;
  lost_ms_ = loop_.clock().NowMs();
  tries_ = 0;
  backoff_ms_ = kFirstRetryMs;
  next_try_ms_ = loop_.clock().NowMs() + backoff_ms_;
  out_->Event("Link lost: " + reason);
}

void Listener::TryReopen() {
  ++tries_;
  std::string why;
  if (OpenLink(why)) {
    link_up_ = true;
    out_->Event("Link back on " + settings_.device_name + " (try " + std::to_string(tries_) + ")");
    handler_->LinkReopened();
    handler_->HandleStored();
    time_outs_seen_ = at_.TimeOuts();
    return;
  }
  backoff_ms_ = std::min(backoff_ms_ * 2, kLongestRetryMs);
  next_try_ms_ = loop_.clock().NowMs() + backoff_ms_;
  out_->Problem("try " + std::to_string(tries_) + " to reopen " + settings_.device_name + " failed: " + why +
                "; next in " + std::to_string(backoff_ms_ / 1000) + " s");
}
