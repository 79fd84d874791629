#include "queue/queue_schema.h"

#include "queue/queue_connection.h"

namespace {

// Any constant of our own: the advisory lock that serialises schema set-up.
constexpr const char* kSchemaLockKey = "725143019";

// Version 1, each statement on its own (a parameterised call takes one).
constexpr const char* kVersion1[] = {
    R"(CREATE TABLE IF NOT EXISTS quorvex.outbox (
         id bigserial PRIMARY KEY,
         created timestamptz NOT NULL DEFAULT now(),
         recipients text[] NOT NULL CHECK (cardinality(recipients) > 0),
         text text NOT NULL,
         parts integer NOT NULL DEFAULT 1 CHECK (parts BETWEEN 1 AND 255),
         report boolean NOT NULL DEFAULT false,
         keep_log boolean NOT NULL DEFAULT true,
         device text,
         state text NOT NULL DEFAULT 'queued'
           CHECK (state IN ('queued', 'sending', 'sent', 'failed', 'unknown')),
         claimed_by text,
         claimed_at timestamptz,
         attempts integer NOT NULL DEFAULT 0,
         results text[],
         refs text[]))",
    "CREATE INDEX IF NOT EXISTS outbox_queued ON quorvex.outbox (id) WHERE state = 'queued'",
    "CREATE INDEX IF NOT EXISTS outbox_sending ON quorvex.outbox (claimed_at) WHERE state = 'sending'",
    R"(CREATE TABLE IF NOT EXISTS quorvex.inbox (
         id bigserial PRIMARY KEY,
         device text NOT NULL,
         sender text NOT NULL,
         text text NOT NULL,
         sms_time text NOT NULL DEFAULT '',
         centre text NOT NULL DEFAULT '',
         received timestamptz NOT NULL DEFAULT now()))",
    R"(CREATE TABLE IF NOT EXISTS quorvex.reports (
         id bigserial PRIMARY KEY,
         device text NOT NULL,
         recipient text NOT NULL,
         reference integer NOT NULL,
         status integer NOT NULL,
         status_text text NOT NULL DEFAULT '',
         submitted text NOT NULL DEFAULT '',
         discharged text NOT NULL DEFAULT '',
         received timestamptz NOT NULL DEFAULT now()))",
    // A row queued by any application, through us or plain SQL, wakes the
    // listening gateways; one notification a transaction is enough.
    R"(CREATE OR REPLACE FUNCTION quorvex.outbox_queued() RETURNS trigger LANGUAGE plpgsql AS
       $$BEGIN PERFORM pg_notify('quorvex_outbox', ''); RETURN NULL; END$$)",
    "DROP TRIGGER IF EXISTS outbox_queued ON quorvex.outbox",
    R"(CREATE TRIGGER outbox_queued AFTER INSERT OR UPDATE OF state ON quorvex.outbox
       FOR EACH ROW WHEN (NEW.state = 'queued') EXECUTE FUNCTION quorvex.outbox_queued())",
    "INSERT INTO quorvex.schema_version (version) VALUES (1)",
};

// The version recorded, 0 when there is none yet; -1 when it can't be read.
int RecordedVersion(QueueConnection& connection) {
  QueryResult exists = connection.Execute("SELECT to_regclass('quorvex.schema_version') IS NOT NULL");
  if (!exists.Ok()) return -1;
  if (!exists.Boolean(0, 0)) return 0;
  QueryResult version = connection.Execute("SELECT coalesce(max(version), 0) FROM quorvex.schema_version");
  return version.Ok() ? static_cast<int>(version.Integer(0, 0)) : -1;
}

}  // namespace

bool EnsureQueueSchema(QueueConnection& connection, std::string& error) {
  // The usual case reads one row and creates nothing, so a user who may use
  // the tables but not create any still gets in.
  int version = RecordedVersion(connection);
  if (version != kQueueSchemaVersion) {
    const bool done = connection.InTransaction([&] {
      // "already exists, skipping" is the expected case, not news.
      if (!connection.Execute("SET LOCAL client_min_messages = warning").Ok()) return false;
      if (!connection.Execute("SELECT pg_advisory_xact_lock($1::bigint)", {kSchemaLockKey}).Ok())
        return false;
      if (!connection.Execute("CREATE SCHEMA IF NOT EXISTS quorvex").Ok()) return false;
      if (!connection
               .Execute("CREATE TABLE IF NOT EXISTS quorvex.schema_version ("
                        "version integer PRIMARY KEY, applied timestamptz NOT NULL DEFAULT now())")
               .Ok())
        return false;
      version = RecordedVersion(connection);  // another gateway may have been first
      if (version != 0) return version > 0;
      for (const char* statement : kVersion1) {
        if (!connection.Execute(statement).Ok()) return false;
      }
      version = 1;
      return true;
    });
    if (!done) {
      error = connection.LastError();
      return false;
    }
  }
  if (version > kQueueSchemaVersion) {
    error = "the queue's schema is version " + std::to_string(version) + ", newer than this program knows (" +
            std::to_string(kQueueSchemaVersion) + ")";
    return false;
  }
  return true;
}
