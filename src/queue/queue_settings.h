#pragma once
// Where the shared queue lives: a libpq connection string or URI from
// QUORVEX_QUEUE in the environment, else from key "Url" of section "Queue"
// in quorvex.ini. Passwords never come from here: libpq's own ways carry
// them (~/.pgpass, PGPASSFILE, peer or certificate authentication), so an
// Url that holds one is refused, and the Url itself is never printed.
#include <string>

class QueueSettings {
 public:
  // Reads the environment, then the profile; says on stderr (through the
  // console) why an Url given there is refused.
  static QueueSettings Load();
  // The same checks on an Url from elsewhere; "" counts as not configured.
  static QueueSettings FromUrl(std::string url, std::string source);

  // An Url was given, usable or not.
  bool Configured() const { return !url_.empty(); }
  bool Usable() const { return Configured() && refusal_.empty(); }
  const std::string& Url() const { return url_; }
  // Why the Url can't be used (empty when it can), naming where it came from.
  const std::string& Refusal() const { return refusal_; }

 private:
  std::string url_;
  std::string refusal_;
};

// Why a connection string or URI must not be used ("" when it may): it holds
// a password, or it does not parse. The reason never repeats the Url.
std::string CheckQueueUrl(const std::string& url);
