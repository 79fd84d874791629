/*
 * Maps the codes in modem replies to short words for the status display and never talks to the
 * modem. RegistrationState and MemoryLines split a reply value with Parameters and read numbers
 * with WholeNumber; SignalText turns an rssi into dBm and a bar count from the floors below.
 */
#include "modem/status_text.h"

#include "text/text.h"

#include <algorithm>
#include <array>

#include "modem/reply_lines.h"

namespace {

// rssi 0 is -113 dBm and each step adds 2 dB, so the top rssi of 31 is -51 dBm.
constexpr int kRssiLowest = -113;  // dBm at rssi 0; each step is 2 dB
constexpr int kRssiTop = 31;
// Bars for the dBm thresholds, best first: -65 and up gives 5 of 5.
constexpr std::array<int, 5> kBarFloorsDbm = {-65, -75, -85, -95, -105};

}  // namespace

std::string NetworkStateText(int stat) {
  switch (stat) {
    case 0: return "not registered";
    case 1: return "registered, home";
    case 2: return "searching";
    case 3: return "denied";
    case 5: return "registered, roaming";
    // Any state not listed, 4 included, shows its own number, as "unknown (4)".
    default: return "unknown (" + std::to_string(stat) + ")";
  }
}

bool IsRegistered(int stat) { return stat == 1 || stat == 5; }

std::optional<int> RegistrationState(std::string_view value) {
  const std::vector<std::string> p = Parameters(value);
  // The read command gives <n>,<stat>[,<lac>,<ci>...]; the unsolicited
  // result <stat>[,<lac>,<ci>], whose second parameter is quoted.
  if (p.size() >= 2 && WholeNumber(p[1])) return WholeNumber(p[1]);
  // With one parameter, or a second that is not a whole number (the quoted area code of the
  // unsolicited form), the first is read: "5" gives 5.
  return WholeNumber(p[0]);
}

std::string SimStateText(std::string_view code) {
  if (code == "READY") return "ready";
  if (code == "SIM PIN") return "PIN needed";
  if (code == "SIM PUK") return "PUK needed";
  if (code == "SIM PIN2") return "PIN2 needed";
  if (code == "SIM PUK2") return "PUK2 needed";
  if (code == "PH-SIM PIN") return "phone-to-SIM PIN needed";
  // Any other code is shown as it came, followed by " needed".
  return std::string(code) + " needed";
}

std::optional<std::string> SimErrorText(std::string_view error_line) {
  // Only these four exact lines tell a SIM state; any other error line, or another spelling of
  // these, gives nothing.
  if (error_line == "+CME ERROR: 10") return "not inserted";
  if (error_line == "+CME ERROR: 13") return "failure";
  if (error_line == "+CME ERROR: 14") return "busy";
  if (error_line == "+CME ERROR: 15") return "wrong SIM";
  return std::nullopt;
}

std::optional<std::string> SignalText(int rssi) {
  // 99 and any negative value fall outside 0-31 and give nothing.
  if (rssi < 0 || rssi > kRssiTop) return std::nullopt;
  const int dbm = kRssiLowest + 2 * rssi;
  // Bars are five less the floors the level lies below: rssi 20 gives -73 dBm, below -65 only, so
  // 4 of 5; rssi 0 gives -113 dBm, below all five, so 0 of 5.
  const auto below = std::count_if(kBarFloorsDbm.begin(), kBarFloorsDbm.end(), [&](int floor) { return dbm < floor; });
  const int bars = static_cast<int>(kBarFloorsDbm.size() - below);
  return std::to_string(dbm) + " dBm (" + std::to_string(bars) + " of 5)";
}

std::vector<std::string> MemoryLines(std::string_view value) {
  const std::vector<std::string> p = Parameters(value);
  std::vector<std::string> names;
  std::vector<std::string> lines;
  // Fields come in triples of name, used and total; an incomplete trailing triple is ignored, but
  // any triple that does not read voids the whole answer.
  for (size_t i = 0; i + 2 < p.size(); i += 3) {
    const std::string name = Unquoted(p[i]);
    const auto used = WholeNumber(p[i + 1]);
    const auto total = WholeNumber(p[i + 2]);
    if (name.empty() || !used || !total) return {};
    // A memory named again later is printed once, at its first place; its later counts are not
    // compared.
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    lines.push_back("Memory " + name + ": " + std::to_string(*used) + " of " + std::to_string(*total));
  }
  return lines;
}

std::string Printable(std::string_view text) { return text::ShowControls(text); }
