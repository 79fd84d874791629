/*
 * Keeps the outgoing message queue in the quorvex.outbox table, one row per message, and moves
 * each row through its states with single SQL statements. Enqueue adds a row. Claim takes the
 * oldest queued row a device may send and marks it 'sending' under the claimer's name.
 * RecordOutcome then sets 'sent' or 'failed', but only for that same claimer, and MarkAbandoned
 * turns rows left in 'sending' too long into 'unknown', which RecordOutcome still accepts. Reads
 * share one column list and ReadEntry, which rebuilds per-recipient outcomes from the parallel
 * results and refs arrays.
 */
#include "queue/outbox.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string_view>

#include "queue/pg_array.h"
#include "queue/queue_connection.h"
#include "text/text.h"

namespace {

// The columns every read returns, in the order ReadEntry takes them.
constexpr std::string_view kColumns =
    "id, recipients, text, parts, report, keep_log, device, state, "
    "extract(epoch FROM created)::bigint, claimed_by, extract(epoch FROM claimed_at)::bigint, "
    "attempts, results, refs";

// Concatenates the pieces so kColumns can be spliced into a statement.
std::string Sql(std::initializer_list<std::string_view> pieces) {
  std::string sql;
  for (std::string_view piece : pieces) sql += piece;
  return sql;
}

OutboxEntry ReadEntry(const QueryResult& r, int row) {
  OutboxEntry e;
  e.id = r.Integer(row, 0);
  e.message.recipients = r.TextArray(row, 1);
  e.message.text = r.Text(row, 2);
  e.message.parts = static_cast<int>(r.Integer(row, 3));
  e.message.report = r.Boolean(row, 4);
  e.message.keep_log = r.Boolean(row, 5);
  // A null device column leaves the member at its default; Claim offers such a row to any device.
  if (!r.IsNull(row, 6)) e.message.device = r.Text(row, 6);
  e.state = r.Text(row, 7);
  e.created = r.Integer(row, 8);
  e.claimed_by = r.Text(row, 9);
  if (!r.IsNull(row, 10)) e.claimed_at = r.Integer(row, 10);
  e.attempts = static_cast<int>(r.Integer(row, 11));
  const std::vector<std::string> results = r.TextArray(row, 12);
  const std::vector<std::string> refs = r.TextArray(row, 13);
  // Outcomes are rebuilt position by position: results[i] and refs[i] belong to recipients[i], and
  // any surplus in either array is dropped.
  for (size_t i = 0; i < results.size() && i < e.message.recipients.size(); ++i) {
    RecipientOutcome o;
    o.recipient = e.message.recipients[i];
    o.sent = results[i] == "sent";
    if (i < refs.size()) {
      // refs[i] holds that recipient's references joined by commas, as JoinReferences writes them;
      // a piece that is not a number is skipped, so "12,x,14" yields {12, 14}.
      for (const std::string& ref : text::Split(refs[i], ",")) {
        int value = 0;
        if (std::from_chars(ref.data(), ref.data() + ref.size(), value).ec == std::errc()) {
          o.references.push_back(value);
        }
      }
    }
    e.outcome.push_back(std::move(o));
  }
  return e;
}

// The inverse of the parsing in ReadEntry: {12, 14} becomes "12,14", and no references give an
// empty string.
std::string JoinReferences(const std::vector<int>& references) {
  std::string joined;
  for (int ref : references) {
    if (!joined.empty()) joined += ',';
    joined += std::to_string(ref);
  }
  return joined;
}

}  // namespace

bool Outbox::Enqueue(const OutboxMessage& message, int64_t& id) {
  // The part count and the booleans travel as text and are cast in SQL; the recipients become one
  // array literal.
  const QueryResult r = connection_.Execute(
      "INSERT INTO quorvex.outbox (recipients, text, parts, report, keep_log, device) "
      "VALUES ($1::text[], $2, $3::integer, $4::boolean, $5::boolean, $6) RETURNING id",
      {pg::ArrayLiteral(message.recipients), message.text, std::to_string(message.parts),
       message.report ? "true" : "false", message.keep_log ? "true" : "false", message.device});
  // RETURNING id yields one row on success; anything else, including a failed query, returns false
  // with id untouched.
  if (r.Rows() != 1) return false;
  id = r.Integer(0, 0);
  return true;
}

bool Outbox::Claim(const std::string& device, const std::string& claimer,
                   std::optional<OutboxEntry>& claimed) {
  // When nothing is queued for this device, claimed stays empty and the call still returns true;
  // only a failed query gives false.
  claimed.reset();
  // SKIP LOCKED: a row that another gateway is claiming at this moment is
  // passed over instead of waited for, so no two gateways take one row.
  const QueryResult r = connection_.Execute(
      Sql({"UPDATE quorvex.outbox SET state = 'sending', claimed_by = $2, claimed_at = now(), "
           "attempts = attempts + 1 "
           "WHERE id = (SELECT id FROM quorvex.outbox WHERE state = 'queued' "
           "AND (device IS NULL OR device = $1) ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
           "RETURNING ",
           kColumns}),
      {device, claimer});
  if (!r.Ok()) return false;
  if (r.Rows() == 1) claimed = ReadEntry(r, 0);
  return true;
}

bool Outbox::RecordOutcome(int64_t id, const std::string& claimer,
                           const std::vector<RecipientOutcome>& outcome) {
  std::vector<std::string> recipients, results, refs;
  // An empty outcome is never counted as sent: all_sent starts false, so the row is marked failed.
  bool all_sent = !outcome.empty();
  for (const RecipientOutcome& o : outcome) {
    recipients.push_back(o.recipient);
    results.push_back(o.sent ? "sent" : "failed");
    refs.push_back(JoinReferences(o.references));
    all_sent = all_sent && o.sent;
  }
  // The WHERE clause refuses an outcome from anyone but the current claimer and requires the
  // recipients in their stored order, so results[i] stays lined up with recipients[i]; a row
  // MarkAbandoned turned 'unknown' can still be finished by its claimer.
  const QueryResult r = connection_.Execute(
      "UPDATE quorvex.outbox SET state = $3, results = $5::text[], refs = $6::text[] "
      "WHERE id = $1::bigint AND claimed_by = $2 AND state IN ('sending', 'unknown') "
      "AND recipients = $4::text[]",
      {std::to_string(id), claimer, all_sent ? "sent" : "failed", pg::ArrayLiteral(recipients),
       pg::ArrayLiteral(results), pg::ArrayLiteral(refs)});
  if (!r.Ok()) return false;
  // Zero affected rows is no query error, so the reason is set on the connection here.
  if (r.Affected() != 1) {
    connection_.SetLastError("message " + std::to_string(id) + " is not being sent by " + claimer +
                             ", or the outcome does not list its recipients in their order");
    return false;
  }
  return true;
}

bool Outbox::MarkAbandoned(std::vector<int64_t>& marked, int seconds) {
  marked.clear();
  // The age is measured on the database's clock: with seconds 600, a row claimed 11 minutes ago
  // and still 'sending' becomes 'unknown'.
  const QueryResult r = connection_.Execute(
      "UPDATE quorvex.outbox SET state = 'unknown' "
      "WHERE state = 'sending' AND claimed_at < now() - make_interval(secs => $1::integer) RETURNING id",
      {std::to_string(seconds)});
  if (!r.Ok()) return false;
  for (int row = 0; row < r.Rows(); ++row) marked.push_back(r.Integer(row, 0));
  // RETURNING gives no order, so the ids are sorted ascending for the caller.
  std::sort(marked.begin(), marked.end());
  return true;
}

bool Outbox::Last(int count, const std::vector<std::string>& recipients, std::vector<OutboxEntry>& rows) {
  rows.clear();
  SqlParam filter;
  // With no recipients the filter keeps its default, which the statement tests with IS NULL to
  // take every row; otherwise && keeps rows sharing at least one recipient.
  if (!recipients.empty()) filter = pg::ArrayLiteral(recipients);
  // The inner query takes the newest `count` rows by descending id, and the outer one puts them
  // back oldest first: with count 3 and ids 1 to 10 the result is 8, 9, 10.
  const QueryResult r =
      connection_.Execute(Sql({"SELECT * FROM (SELECT ", kColumns,
                               " FROM quorvex.outbox WHERE $1::text[] IS NULL OR recipients && $1::text[] "
                               "ORDER BY id DESC LIMIT $2::integer) AS last ORDER BY id"}),
                          {filter, std::to_string(count)});
  if (!r.Ok()) return false;
  for (int row = 0; row < r.Rows(); ++row) rows.push_back(ReadEntry(r, row));
  return true;
}

bool Outbox::Find(int64_t id, std::optional<OutboxEntry>& row) {
  row.reset();
  const QueryResult r = connection_.Execute(
      Sql({"SELECT ", kColumns, " FROM quorvex.outbox WHERE id = $1::bigint"}), {std::to_string(id)});
  if (!r.Ok()) return false;
  // A missing id leaves row empty and still returns true.
  if (r.Rows() == 1) row = ReadEntry(r, 0);
  return true;
}

std::string ClaimerName(const std::string& device) {
  char host[256] = {};
  // gethostname gets one byte less than the zeroed buffer, so a name cut short still ends with a
  // NUL.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  // An empty or unreadable host name falls back to "localhost"; with host "gw1", pid 4242 and
  // device "modem0" the name is "gw1:4242:modem0", so two processes on one host claim under
  // different names.
  return std::string(host[0] ? host : "localhost") + ":" + std::to_string(::getpid()) + ":" + device;
}
