#include "queue/arrival_store.h"

#include "queue/queue_connection.h"
#include "text/text.h"

namespace {

// The database's text can't hold NUL, and a message must never be refused
// for good (it would stay on the modem): NUL is stored as its visible symbol.
std::string Storable(const std::string& s) {
  return text::ReplaceAll(s, std::string_view("\0", 1), "\u2400");
}

bool TakeId(const QueryResult& r, int64_t& id) {
  if (r.Rows() != 1) return false;
  id = r.Integer(0, 0);
  return true;
}

}  // namespace

bool ArrivalStore::StoreMessage(const InboxMessage& m, int64_t& id) {
  return TakeId(connection_.Execute("INSERT INTO quorvex.inbox (device, sender, text, sms_time, centre) "
                                    "VALUES ($1, $2, $3, $4, $5) RETURNING id",
                                    {Storable(m.device), Storable(m.sender), Storable(m.text),
                                     Storable(m.sms_time), Storable(m.centre)}),
                id);
}

bool ArrivalStore::StoreReport(const StatusReport& r, int64_t& id) {
  return TakeId(
      connection_.Execute(
          "INSERT INTO quorvex.reports "
          "(device, recipient, reference, status, status_text, submitted, discharged) "
          "VALUES ($1, $2, $3::integer, $4::integer, $5, $6, $7) RETURNING id",
          {Storable(r.device), Storable(r.recipient), std::to_string(r.reference), std::to_string(r.status),
           Storable(r.status_text), Storable(r.submitted), Storable(r.discharged)}),
      id);
}
