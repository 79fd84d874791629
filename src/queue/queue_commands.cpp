/*
 * Runs the queue commands that need no modem: queueing one message, and printing the outbox for a
 * person. Each command opens a one-off connection through OneShot and calls one Outbox method. On
 * failure it prints a single problem line that joins what failed with the connection's LastError.
 * Numbers applies the ";" split and the shortest-number rule, and Visible escapes control
 * characters in every stored text before it reaches the terminal.
 */
#include "queue/queue_commands.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "queue/outbox.h"
#include "queue/queue_connection.h"
#include "queue/queue_settings.h"
#include "store/dates.h"
#include "text/text.h"

namespace {

constexpr size_t kShortestNumber = 4;  // as a send skips shorter list items

// Text from the database reaches a terminal: control characters are shown
// as escapes, so a stored text can't drive the terminal.
std::string Visible(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    // NextCodePoint moves i past one code point, so start to i covers its original bytes, and a
    // printable one is copied unchanged.
    const char32_t c = text::NextCodePoint(s, i);
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, c < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(s.substr(start, i - start));
    }
  }
  return out;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string joined;
  for (const std::string& item : items) {
    if (!joined.empty()) joined += separator;
    joined += item;
  }
  return joined;
}

std::vector<std::string> Numbers(const std::string& numbers) {
  std::vector<std::string> kept;
  for (const std::string& number : text::Split(numbers, ";")) {
    // Length is counted in UTF-16 units: "123" is dropped and "+123" is kept.
    if (text::Utf16Length(number) >= kShortestNumber) kept.push_back(number);
  }
  return kept;
}

std::string When(int64_t seconds) { return FormatGeneralDateTime(static_cast<std::time_t>(seconds)); }

// A connection made ready for one command, or nothing after a problem line.
class OneShot {
 public:
  bool Open() {
    const QueueSettings settings = QueueSettings::Load();  // a refused Url is said there
    if (!settings.Configured()) {
      Console->ReportProblem(
          "no queue configured: set Url in section [Queue] of quorvex.ini, or QUORVEX_QUEUE");
      return false;
    }
    // A configured but unusable setting was already reported while loading, so this only fails.
    if (!settings.Usable()) return false;
    // The connection is built in place because QueueConnection cannot be copied; it refers to
    // clock_, which outlives it because connection_ is declared later and so is destroyed first.
    connection_.emplace(settings.Url(), clock_);
    return connection_->Connect();  // says why not
  }
  // Call only after Open returned true; until then connection_ is empty, and Failed depends on
  // this too.
  QueueConnection& connection() { return *connection_; }
  void Failed(const std::string& what) {
    Console->ReportProblem("queue: " + what + ": " + connection_->LastError());
  }

 private:
  SteadyClock clock_;
  std::optional<QueueConnection> connection_;
};

}  // namespace

bool QueueMessage(const QueueSendRequest& request) {
  OutboxMessage message;
  message.recipients = Numbers(request.numbers);
  // As a send reads it: bytes that are no UTF-8 count as Latin-1.
  message.text = text::ToUtf8(text::ToUtf16(request.text));
  message.parts = request.parts;
  message.report = request.report;
  message.keep_log = request.keep_log;
  message.device = request.device;
  // Checked before connecting, so an empty list never costs a connection attempt.
  if (message.recipients.empty()) {
    Console->ReportProblem("nothing queued: no number of " + std::to_string(kShortestNumber) +
                           " or more characters");
    return false;
  }
  OneShot queue;
  if (!queue.Open()) return false;
  int64_t id = 0;
  // A temporary Outbox is enough, since all it holds is the connection reference.
  if (!Outbox(queue.connection()).Enqueue(message, id)) {
    queue.Failed("message not queued");
    return false;
  }
  Console->ConsolePrint("Queued => " + std::to_string(id) + "\n");
  return true;
}

bool ShowQueue(const std::string& numbers) {
  OneShot queue;
  if (!queue.Open()) return false;
  std::vector<OutboxEntry> rows;
  // An empty or all-short filter becomes an empty list, so the listing is not limited to any
  // recipient.
  if (!Outbox(queue.connection()).Last(kQueueViewRows, Numbers(numbers), rows)) {
    queue.Failed("cannot list the outbox");
    return false;
  }
  if (rows.empty()) Console->ConsolePrint("No queued messages\n");
  for (const OutboxEntry& e : rows) {
    Console->ConsolePrint(std::to_string(e.id) + " " + e.state + " @ " + When(e.created) + " => " +
                          Visible(Join(e.message.recipients, ";")) + "\n");
  }
  return true;
}

bool ShowQueueEntry(int64_t id) {
  OneShot queue;
  if (!queue.Open()) return false;
  std::optional<OutboxEntry> row;
  if (!Outbox(queue.connection()).Find(id, row)) {
    queue.Failed("cannot read message " + std::to_string(id));
    return false;
  }
  // Find succeeds and leaves row empty for an unknown id; the command still counts that as a
  // failure.
  if (!row) {
    Console->ReportProblem("queue: no message " + std::to_string(id) + " in the outbox");
    return false;
  }
  const OutboxEntry& e = *row;
  std::string view =
      "Id: " + std::to_string(e.id) + "\n" + "State: " + e.state + "\n" + "Created: " + When(e.created) +
      "\n" + "Recipients: " + Visible(Join(e.message.recipients, ";")) + "\n" +
      "Text: " + Visible(e.message.text) + "\n" + "Parts: " + std::to_string(e.message.parts) + "\n" +
      "Report: " + (e.message.report ? "yes" : "no") + "\n" +
      "Log: " + (e.message.keep_log ? "yes" : "no") + "\n" +
      "Device: " + (e.message.device ? Visible(*e.message.device) : "any") + "\n" +
      "Attempts: " + std::to_string(e.attempts) + "\n";
  // Printed only when set: a row no gateway has claimed has an empty claimed_by and no claimed_at.
  if (!e.claimed_by.empty()) view += "Claimed by: " + Visible(e.claimed_by) + "\n";
  if (e.claimed_at) view += "Claimed at: " + When(*e.claimed_at) + "\n";
  // One line per recipient once an outcome is stored; a recipient sent in two parts with
  // references 7 and 8 prints "OK => <number> (reference 7,8)".
  for (const RecipientOutcome& o : e.outcome) {
    view += std::string(o.sent ? "OK => " : "Fail => ") + Visible(o.recipient);
    if (!o.references.empty()) {
      std::vector<std::string> refs;
      for (int ref : o.references) refs.push_back(std::to_string(ref));
      view += " (reference " + Join(refs, ",") + ")";
    }
    view += "\n";
  }
  // The whole view goes out in one print.
  Console->ConsolePrint(view);
  return true;
}
