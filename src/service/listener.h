#pragma once
// The listen action: keeps the link to the modem open, reacts to each
// message as the modem names it, lists the read memories every poll period
// (and after any time-out) for what a lost notification left, sends for
// other commands that hand their requests over, and when the modem goes
// away reopens the same device, 1 s after the loss, then 2, 4 ... at most
// 30 s apart. With a shared queue, queued rows are sent between arrivals
// and each arrival is stored before the modem forgets it (see
// QueueWorker). SIGTERM and SIGINT end it once the exchange and the message
// in hand are done: the socket goes, the link closes, the status is 0.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/handover_server.h"
#include "service/message_handler.h"
#include "service/queue_worker.h"

class EventLoop;
class ServiceOutput;

struct ListenSettings {
  std::string device_name;
  std::string reaction;  // /newsms= as given
  std::string memories;  // /readmem=
  int poll_seconds = 60;
  std::string queue_url;  // the shared queue's, as accepted; "" for none
};

class Listener {
 public:
  // Makes the message handler once the output exists; `go_on` tells the
  // handler whether to take the next message.
  using HandlerFactory =
      std::function<std::unique_ptr<MessageHandler>(ServiceOutput& out, std::function<bool()> go_on)>;

  // Sends that find the link down wait this long for it, then fail.
  static constexpr int64_t kLinkWaitMs = 60000;
  // Exchanges in a row without a byte from the modem that mean it is gone.
  static constexpr int kSilentExchanges = 3;

  // `at` is the command's modem object, its link not yet open. Without a
  // factory, the handler is MakeModemMessageHandler's.
  Listener(clsAT& at, EventLoop& loop, ListenSettings settings, HandlerFactory factory = nullptr);
  ~Listener();

  // Runs until a stop signal: 0 then; 1 when it could not start (the
  // device's socket is taken, the port does not open or the modem does not
  // answer).
  int Run();

 private:
  void Serve(HandOverServer& server);
  bool OpenLink(std::string& why);
  bool LinkHealthy() const;
  void LoseLink();
  void TryReopen();
  bool HandleNotifications();
  void RunSend(HandOverServer& server);
  // Sends as a handed-over request is sent: its console captured.
  struct Captured {
    bool ok = false;
    std::string output;
    std::string problems;
  };
  Captured SendCaptured(const SendRequest& request, std::vector<NumberOutcome>* outcomes);
  // The shared queue's turn: arrivals that waited for the database, then
  // one queued row. True when it did something.
  bool ServeQueue();
  void IdleUntil(int64_t until_ms);
  int64_t PollPeriodMs() const;
  // When a send that waits for the link fails.
  int64_t GiveUpMs(const HandOverServer::Request& request) const;
  bool Stopping() const;

  clsAT& at_;
  EventLoop& loop_;
  ListenSettings settings_;
  HandlerFactory factory_;
  ServiceOutput* out_ = nullptr;
  std::unique_ptr<QueueWorker> queue_;  // with a queue configured
  std::unique_ptr<MessageHandler> handler_;
  int64_t next_store_try_ms_ = 0;  // of the arrivals that wait for the database
  std::function<int()> raised_;  // the stop signal that came, 0 while none
  bool link_up_ = false;
  bool poll_due_ = false;
  int64_t next_poll_ms_ = 0;
  uint32_t time_outs_seen_ = 0;
  int64_t lost_ms_ = 0;
  int tries_ = 0;
  int64_t next_try_ms_ = 0;
  int64_t backoff_ms_ = 0;
};
