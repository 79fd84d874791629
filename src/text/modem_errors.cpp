/*
 * Maps modem error lines of the form "+CMS ERROR: n" or "+CME ERROR: n" to short English meanings
 * by looking the number up in one of two constant tables. ErrorLineMeaning checks the prefix,
 * parses the number and passes it to CmsErrorMeaning or CmeErrorMeaning, which both use Find. A
 * miss at any step gives an empty view, so callers test for empty. The returned views point into
 * string literals and stay valid for the whole run.
 */
#include "text/modem_errors.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "text/text.h"

namespace text {

namespace {

struct Meaning {
  int code;
  std::string_view words;
};

// Sorted by code.
constexpr Meaning kCmsMeanings[] = {
    // Causes the network gives back for a message (17 from the layer below).
    {1, "unassigned (unallocated) number"},
    {8, "operator determined barring"},
    {10, "call barred"},
    {17, "network failure"},
    {21, "short message transfer rejected"},
    {22, "memory capacity exceeded"},
    {27, "destination out of service"},
    {28, "unidentified subscriber"},
    {29, "facility rejected"},
    {30, "unknown subscriber"},
    {38, "network out of order"},
    {41, "temporary failure"},
    {42, "congestion"},
    {47, "resources unavailable, unspecified"},
    {50, "requested facility not subscribed"},
    {69, "requested facility not implemented"},
    {81, "invalid short message transfer reference value"},
    {95, "invalid message, unspecified"},
    {96, "invalid mandatory information"},
    {97, "message type non-existent or not implemented"},
    {98, "message not compatible with short message protocol state"},
    {99, "information element non-existent or not implemented"},
    {111, "protocol error, unspecified"},
    {127, "interworking, unspecified"},
    // The modem's own.
    {300, "ME failure"},
    {301, "SMS service of ME reserved"},
    {302, "operation not allowed"},
    {303, "operation not supported"},
    {304, "invalid PDU mode parameter"},
    {305, "invalid text mode parameter"},
    {310, "SIM not inserted"},
    {311, "SIM PIN required"},
    {312, "PH-SIM PIN required"},
    {313, "SIM failure"},
    {314, "SIM busy"},
    {315, "SIM wrong"},
    {316, "SIM PUK required"},
    {317, "SIM PIN2 required"},
    {318, "SIM PUK2 required"},
    {320, "memory failure"},
    {321, "invalid memory index"},
    {322, "memory full"},
    {330, "SMSC address unknown"},
    {331, "no network service"},
    {332, "network timeout"},
    {340, "no +CNMA acknowledgement expected"},
    {500, "unknown error"},
};

// Must also stay sorted by code, since Find searches it by binary search.
constexpr Meaning kCmeMeanings[] = {
    {0, "phone failure"},
    {1, "no connection to phone"},
    {2, "phone-adaptor link reserved"},
    {3, "operation not allowed"},
    {4, "operation not supported"},
    {5, "PH-SIM PIN required"},
    {6, "PH-FSIM PIN required"},
    {7, "PH-FSIM PUK required"},
    {10, "SIM not inserted"},
    {11, "SIM PIN required"},
    {12, "SIM PUK required"},
    {13, "SIM failure"},
    {14, "SIM busy"},
    {15, "SIM wrong"},
    {16, "incorrect password"},
    {17, "SIM PIN2 required"},
    {18, "SIM PUK2 required"},
    {20, "memory full"},
    {21, "invalid index"},
    {22, "not found"},
    {23, "memory failure"},
    {24, "text string too long"},
    {25, "invalid characters in text string"},
    {26, "dial string too long"},
    {27, "invalid characters in dial string"},
    {30, "no network service"},
    {31, "network timeout"},
    {32, "network not allowed - emergency calls only"},
    {100, "unknown error"},
    {103, "illegal MS"},
    {106, "illegal ME"},
    {107, "GPRS services not allowed"},
    {111, "PLMN not allowed"},
    {112, "location area not allowed"},
    {113, "roaming not allowed in this location area"},
    {132, "service option not supported"},
    {133, "requested service option not subscribed"},
    {134, "service option temporarily out of order"},
    {148, "unspecified GPRS error"},
    {149, "PDP authentication failure"},
    {150, "invalid mobile class"},
};

template <size_t N>
std::string_view Find(const Meaning (&table)[N], int code) {
  // lower_bound finds the first entry whose code is not below the one asked for; the search works
  // only because codes rise through the table.
  const auto it = std::lower_bound(std::begin(table), std::end(table), code,
                                   [](const Meaning& m, int c) { return m.code < c; });
  // Only an exact match counts: code 9 in kCmsMeanings lands on 10 and gives "".
  return it != std::end(table) && it->code == code ? it->words : "";
}

}  // namespace

// Checked before the table, so 512 to 520 answer without a table entry, while codes above 520 find
// nothing.
std::string_view CmsErrorMeaning(int code) {
  // 512 and up belong to the manufacturers; only where a code starts is known.
  if (code >= 512 && code <= 520) return "manufacturer-specific error";
  return Find(kCmsMeanings, code);
}

std::string_view CmeErrorMeaning(int code) { return Find(kCmeMeanings, code); }

std::string_view ErrorLineMeaning(std::string_view line) {
  const bool cms = line.starts_with("+CMS ERROR:");
  if (!cms && !line.starts_with("+CME ERROR:")) return "";
  // Both prefixes are 11 characters long, so the same cut serves either; blanks and tabs around
  // the number are dropped.
  const std::string number = Trim(line.substr(11), " \t");
  int code = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), code);
  // The whole trimmed text must be the number: "+CMS ERROR: 42" gives 42 and "congestion", while
  // "+CME ERROR: SIM busy" or "+CMS ERROR: 42x" gives "".
  if (error != std::errc() || end != number.data() + number.size() || number.empty()) return "";
  return cms ? CmsErrorMeaning(code) : CmeErrorMeaning(code);
}

}  // namespace text
