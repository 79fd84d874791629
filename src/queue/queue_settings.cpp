#include "queue/queue_settings.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "console/console.h"
#include "store/ini.h"
#include "store/profile.h"
#include "store/settings.h"
#include "text/text.h"

namespace {

constexpr const char* kEnvironmentName = "QUORVEX_QUEUE";

}  // namespace

std::string CheckQueueUrl(const std::string& url) {
  // libpq's own parser reads both forms, so a password hidden in a URI's
  // user part or its query is found as surely as "password=".
  char* parse_error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &parse_error);
  if (options == nullptr) {
    // The parser's message may quote the Url; it stays unprinted.
    PQfreemem(parse_error);
    return "it is neither a connection string nor a connection URI";
  }
  std::string reason;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    const std::string keyword = o->keyword;
    if ((keyword == "password" || keyword == "sslpassword") && o->val != nullptr && *o->val != '\0') {
      reason = "it holds a password (" + keyword +
               "); give the password through ~/.pgpass or PGPASSFILE, or use peer or certificate "
               "authentication";
      break;
    }
  }
  PQconninfoFree(options);
  return reason;
}

QueueSettings QueueSettings::FromUrl(std::string url, std::string source) {
  QueueSettings settings;
  settings.url_ = std::move(url);
  if (!settings.Configured()) return settings;
  const std::string reason = CheckQueueUrl(settings.url_);
  if (!reason.empty()) settings.refusal_ = "queue Url in " + source + " refused: " + reason;
  return settings;
}

QueueSettings QueueSettings::Load() {
  QueueSettings settings;
  const char* from_environment = std::getenv(kEnvironmentName);
  if (from_environment != nullptr && *from_environment != '\0') {
    settings = FromUrl(from_environment, kEnvironmentName);
  } else {
    clsINI ini;
    ini.SetFileName(clsSettings().FileName());
    std::string url;
    if (ini.ReadValue("Queue", "Url", url)) {
      const std::string source = "quorvex.ini [Queue]";
      settings = FromUrl(url, source);
      // The profile cuts a value at its length limit: a cut Url would point
      // somewhere else than meant.
      if (settings.Usable() && text::Utf16Length(url) >= profile::kMaxValueLength) {
        settings.refusal_ = "queue Url in " + source + " refused: it is " +
                            std::to_string(profile::kMaxValueLength) +
                            " characters or longer and may have been cut; set QUORVEX_QUEUE instead";
      }
    }
  }
  if (settings.Configured() && !settings.Usable()) Console->ReportProblem(settings.refusal_);
  return settings;
}
