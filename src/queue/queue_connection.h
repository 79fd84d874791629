#pragma once
// QueueConnection: one connection to the queue's database. Connect() tries
// only when the retry back-off allows (at once, then 1, 2, 4 ... 30 s apart),
// so a caller may call it on every turn of its loop; each new connection has
// the schema made ready before it counts as connected. Statements are always
// parameterised: data never becomes part of the SQL text. A statement that
// finds the connection broken closes it; the next Connect() reconnects.
// Connection failures and losses are said on stderr through the console;
// a statement's own error is left in LastError() for the caller to word.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/waitable.h"
#include "queue/query_result.h"
#include "queue/retry_backoff.h"

struct pg_conn;

using SqlParam = std::optional<std::string>;  // nullopt is SQL NULL

class QueueConnection {
 public:
  // `url` as checked by QueueSettings; it is never printed.
  QueueConnection(std::string url, const Clock& clock);
  ~QueueConnection();
  QueueConnection(const QueueConnection&) = delete;
  QueueConnection& operator=(const QueueConnection&) = delete;

  // True when connected, connecting now if the back-off allows a try.
  bool Connect();
  bool Connected() const { return conn_ != nullptr; }
  void Close();
  // Milliseconds until Connect() may try again (0: at once).
  int64_t NextTryInMs() const { return backoff_.WaitMs(clock_.NowMs()); }
  // Counts successful connects: a change means session state such as LISTEN
  // is gone and must be set up again.
  uint64_t Generation() const { return generation_; }

  // Runs one statement with $1, $2 ... bound to `params` as text.
  QueryResult Execute(std::string_view sql, const std::vector<SqlParam>& params = {});
  // BEGIN, `body`, then COMMIT when body returned true and every statement
  // ran, else ROLLBACK. True when committed.
  bool InTransaction(const std::function<bool()>& body);
  // Why the last statement or connect failed, one line.
  const std::string& LastError() const { return last_error_; }
  void SetLastError(std::string error) { last_error_ = std::move(error); }

  // For an event loop: readable when the server sent something (fd -1 while
  // not connected).
  Waitable Socket() const;
  // Takes in what the server sent, without blocking. False when the
  // connection broke (it is closed then).
  bool ReadInput();
  // The channel of the next notification taken in, if any.
  std::optional<std::string> NextNotification();

  const Clock& clock() const { return clock_; }

 private:
  void Lost(const std::string& why);

  std::string url_;
  const Clock& clock_;
  pg_conn* conn_ = nullptr;
  RetryBackoff backoff_;
  uint64_t generation_ = 0;
  std::string last_error_;
};
