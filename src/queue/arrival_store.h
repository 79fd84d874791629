#pragma once
// ArrivalStore: what a gateway received, into inbox and reports. Each store
// is one statement, a transaction of its own: when the call returns true the
// row is committed and the caller may delete the message from the modem;
// when it returns false nothing was stored and the message must stay there
// (the connection's LastError() says why).
#include <cstdint>
#include <string>

class QueueConnection;

struct InboxMessage {
  std::string device;
  std::string sender;
  std::string text;
  std::string sms_time;  // the centre's time stamp as shown
  std::string centre;
};

struct StatusReport {
  std::string device;
  std::string recipient;
  int reference = 0;  // the message reference it answers
  int status = 0;     // TP-Status
  std::string status_text;
  std::string submitted;   // the centre's time stamp as shown
  std::string discharged;  // when the status was reached, as shown
};

class ArrivalStore {
 public:
  explicit ArrivalStore(QueueConnection& connection) : connection_(connection) {}

  // The new row's id lands in `id`.
  bool StoreMessage(const InboxMessage& message, int64_t& id);
  bool StoreReport(const StatusReport& report, int64_t& id);

 private:
  QueueConnection& connection_;
};
