// The status action: what the modem is and how it stands, one line per
// query. Only questions go to the modem; nothing is set or stored.
#include <array>

#include "console/console.h"
#include "modem/at.h"
#include "modem/operations.h"
#include "modem/reply_lines.h"
#include "modem/status_text.h"
#include "text/text.h"

namespace {

constexpr int16_t kQuerySeconds = 5;

using Answer = clsAT::Exchanged;
// The lines a query prints; empty when its answer does not tell.
using Formatter = std::vector<std::string> (*)(const Answer& answer, const std::string& command);

std::vector<std::string> One(std::optional<std::string> text) {
  if (!text || text->empty()) return {};
  return {*text};
}

std::optional<std::string> Value(const Answer& answer, const std::string& command, std::string_view prefix) {
  if (answer.outcome != clsAT::Outcome::kReply) return std::nullopt;
  return ResponseValue(answer.reply, command, prefix);
}

// The information lines, less the "+CGMI:"-style prefix that some modems put
// in front of an identity.
std::optional<std::string> Identity(const Answer& answer, const std::string& command) {
  if (answer.outcome != clsAT::Outcome::kReply) return std::nullopt;
  std::string joined;
  const std::string prefix = command.substr(2) + ":";
  for (std::string line : InformationLines(answer.reply, command)) {
    if (text::StartsWithNoCase(line, prefix)) line = text::Trim(std::string_view(line).substr(prefix.size()));
    if (line.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += Unquoted(line);
  }
  return joined;
}

std::vector<std::string> IdentityLines(const Answer& answer, const std::string& command) {
  return One(Identity(answer, command));
}

std::vector<std::string> SimLines(const Answer& answer, const std::string& command) {
  if (answer.outcome == clsAT::Outcome::kError) return One(SimErrorText(ErrorLine(answer.reply)));
  const auto code = Value(answer, command, "+CPIN:");
  return code ? One(SimStateText(*code)) : std::vector<std::string>{};
}

std::vector<std::string> NetworkLines(const Answer& answer, const std::string& command) {
  const auto value = Value(answer, command, "+CREG:");
  const auto stat = value ? RegistrationState(*value) : std::nullopt;
  return stat ? One(NetworkStateText(*stat)) : std::vector<std::string>{};
}

std::vector<std::string> OperatorLines(const Answer& answer, const std::string& command) {
  const auto value = Value(answer, command, "+COPS:");
  if (!value) return {};
  const std::vector<std::string> p = Parameters(*value);
  return One(p.size() >= 3 ? Unquoted(p[2]) : "none");  // <mode> alone: no operator selected
}

std::vector<std::string> SignalLines(const Answer& answer, const std::string& command) {
  const auto value = Value(answer, command, "+CSQ:");
  const auto rssi = value ? WholeNumber(Parameters(*value)[0]) : std::nullopt;
  return rssi ? One(SignalText(*rssi)) : std::vector<std::string>{};
}

std::vector<std::string> CentreLines(const Answer& answer, const std::string& command) {
  const auto value = Value(answer, command, "+CSCA:");
  if (!value) return {};
  const std::string address = Unquoted(Parameters(*value)[0]);
  return One(address.empty() ? "none" : address);
}

std::vector<std::string> MemoryLinesOf(const Answer& answer, const std::string& command) {
  const auto value = Value(answer, command, "+CPMS:");
  return value ? MemoryLines(*value) : std::vector<std::string>{};
}

struct StatusQuery {
  const char* label;  // "Memory" lines carry their own labels
  const char* command;
  Formatter format;
};

constexpr std::array<StatusQuery, 11> kQueries = {{
    {"Manufacturer", "AT+CGMI", IdentityLines},
    {"Model", "AT+CGMM", IdentityLines},
    {"Revision", "AT+CGMR", IdentityLines},
    {"IMEI", "AT+CGSN", IdentityLines},
    {"SIM", "AT+CPIN?", SimLines},
    {"IMSI", "AT+CIMI", IdentityLines},
    {"Network", "AT+CREG?", NetworkLines},
    {"Operator", "AT+COPS?", OperatorLines},
    {"Signal", "AT+CSQ", SignalLines},
    {"Service centre", "AT+CSCA?", CentreLines},
    {"Memory", "AT+CPMS?", MemoryLinesOf},
}};

void PrintLines(const StatusQuery& query, const std::vector<std::string>& lines) {
  const std::string label = query.label;
  if (lines.empty()) {
    Console->ConsolePrint(label + ": unknown\n");
  } else if (label == "Memory") {
    for (const std::string& line : lines) Console->ConsolePrint(Printable(line) + "\n");
  } else {
    Console->ConsolePrint(label + ": " + Printable(lines.front()) + "\n");
  }
}

}  // namespace

// A modem that has answered nothing and lets a query run out is taken as
// silent: the later queries are not asked, so an absent modem costs one
// time limit instead of eleven.
bool ShowModemStatus(clsAT& at) {
  bool answered = false;
  bool silent = false;
  for (const StatusQuery& query : kQueries) {
    std::vector<std::string> lines;
    if (!silent) {
      const Answer answer = at.Query(query.command, kQuerySeconds);
      answered = answered || answer.outcome != clsAT::Outcome::kTimeOut;
      silent = !answered;
      lines = query.format(answer, query.command);
    }
    PrintLines(query, lines);
  }
  return answered;
}
