#include "queue/queue_connection.h"

#include <libpq-fe.h>

#include "console/console.h"
#include "queue/queue_schema.h"

namespace {

// The library's messages can run over several lines; a problem line is one.
std::string OneLine(const char* message) {
  std::string line;
  bool line_start = false;
  for (const char* c = message; c != nullptr && *c != '\0'; ++c) {
    if (*c == '\n') {
      line_start = true;
      continue;
    }
    if (line_start && (*c == ' ' || *c == '\t')) continue;
    if (line_start && !line.empty()) line += "; ";
    line_start = false;
    line += *c;
  }
  return line.empty() ? "no reason given" : line;
}

// What the server says on the side (warnings) goes where our problems go,
// instead of libpq's own unprefixed line on stderr.
void ReportNotice(void*, const char* message) {
  Console->ReportProblem("queue: the database says: " + OneLine(message));
}

}  // namespace

QueueConnection::QueueConnection(std::string url, const Clock& clock) : url_(std::move(url)), clock_(clock) {}

QueueConnection::~QueueConnection() { Close(); }

void QueueConnection::Close() {
  PQfinish(conn_);
  conn_ = nullptr;
}

bool QueueConnection::Connect() {
  if (conn_ != nullptr) return true;
  const int64_t now = clock_.NowMs();
  if (!backoff_.MayTry(now)) return false;
  // The Url comes last, so what it says overrides these defaults.
  const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
  const char* values[] = {"10", "quorvex", url_.c_str(), nullptr};
  conn_ = PQconnectdbParams(keywords, values, /*expand_dbname=*/1);
  if (PQstatus(conn_) != CONNECTION_OK) {
    last_error_ = OneLine(PQerrorMessage(conn_));
    Close();
    backoff_.Failed(now);
    Console->ReportProblem("queue: cannot connect to the database: " + last_error_);
    return false;
  }
  PQsetNoticeProcessor(conn_, ReportNotice, nullptr);
  std::string schema_error;
  if (!EnsureQueueSchema(*this, schema_error)) {
    last_error_ = schema_error;
    Close();
    backoff_.Failed(now);
    Console->ReportProblem("queue: the database's queue tables are not usable: " + last_error_);
    return false;
  }
  backoff_.Succeeded();
  ++generation_;
  return true;
}

void QueueConnection::Lost(const std::string& why) {
  Close();  // the back-off starts over from the last success: the first retry goes at once
  Console->ReportProblem("queue: connection to the database lost: " + why);
}

QueryResult QueueConnection::Execute(std::string_view sql, const std::vector<SqlParam>& params) {
  if (conn_ == nullptr) {
    last_error_ = "not connected to the database";
    return QueryResult();
  }
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const SqlParam& p : params) {
    // Text goes as a C string: a NUL inside would cut it short unseen.
    if (p && p->find('\0') != std::string::npos) {
      last_error_ = "a value holds a NUL character, which the database's text cannot store";
      return QueryResult();
    }
    values.push_back(p ? p->c_str() : nullptr);
  }
  const std::string statement(sql);
  QueryResult result(PQexecParams(conn_, statement.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, /*text results*/ 0));
  if (!result.Ok()) {
    last_error_ = OneLine(PQerrorMessage(conn_));
    if (PQstatus(conn_) == CONNECTION_BAD) Lost(last_error_);
  }
  return result;
}

bool QueueConnection::InTransaction(const std::function<bool()>& body) {
  if (!Execute("BEGIN").Ok()) return false;
  if (body() && Execute("COMMIT").Ok()) return true;
  const std::string error = last_error_;
  if (Connected()) Execute("ROLLBACK");
  last_error_ = error;
  return false;
}

Waitable QueueConnection::Socket() const { return Waitable{conn_ == nullptr ? -1 : PQsocket(conn_)}; }

bool QueueConnection::ReadInput() {
  if (conn_ == nullptr) return false;
  if (PQconsumeInput(conn_) == 0 || PQstatus(conn_) == CONNECTION_BAD) {
    last_error_ = OneLine(PQerrorMessage(conn_));
    Lost(last_error_);
    return false;
  }
  return true;
}

std::optional<std::string> QueueConnection::NextNotification() {
  if (conn_ == nullptr) return std::nullopt;
  PGnotify* notify = PQnotifies(conn_);
  if (notify == nullptr) return std::nullopt;
  std::string channel = notify->relname;
  PQfreemem(notify);
  return channel;
}
