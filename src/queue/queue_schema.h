#pragma once
// The queue's tables, in a schema "quorvex" of their own, made on first use:
// CREATE ... IF NOT EXISTS in one transaction, serialised by an advisory
// lock so gateways starting together do not trip over each other. The table
// schema_version records what is there, so a later version can migrate.
//
//   outbox   one row per message to send: recipients (text[]), text, parts,
//            report, keep_log, device (NULL: any gateway), state
//            (queued, sending, sent, failed, unknown), claimed_by,
//            claimed_at, attempts, and per recipient (in the order of
//            recipients) results ('sent' or 'failed') and refs (the message
//            references of its parts, "12,13"). Inserting a queued row
//            notifies channel "quorvex_outbox".
//   inbox    one row per message received: device, sender, text, sms_time
//            (the centre's time stamp as shown), centre, received.
//   reports  one row per status report: device, recipient, reference,
//            status (TP-ST), status_text, submitted, discharged, received.
#include <string>

class QueueConnection;

constexpr int kQueueSchemaVersion = 1;
constexpr const char* kOutboxChannel = "quorvex_outbox";

// True when the tables are there (made now if missing); else `error` says
// why, such as a schema newer than this program knows.
bool EnsureQueueSchema(QueueConnection& connection, std::string& error);
