#include "modem/listing.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "text/text.h"

namespace {

constexpr std::string_view kHeader = "+CMGL:";
constexpr std::string_view kBlanks = " \t";

// A listing header starts with "+CMGL:" (any case) after leading blanks;
// the echo of "AT+CMGL=4" merely holds the name.
bool IsHeader(const std::string& line) {
  const size_t start = line.find_first_not_of(kBlanks);
  return start != std::string::npos && text::StartsWithNoCase(std::string_view(line).substr(start), kHeader);
}

// The index of a header: what follows "+CMGL:" up to the next comma, blanks
// dropped ("+CMGL: 3,1,,25" gives 3), or to the end without a comma.
std::string MessageIndex(const std::string& header) {
  const size_t after = header.find_first_not_of(kBlanks) + kHeader.size();
  const size_t comma = header.find(',', after);
  return text::Trim(header.substr(after, comma == std::string::npos ? std::string::npos : comma - after), kBlanks);
}

// The header's <stat>: 2 and 3 are outgoing messages (stored unsent, stored
// sent), drafts and copies that a read neither reacts to nor deletes.
bool IsOutgoing(const std::string& header) {
  const size_t after = header.find_first_not_of(kBlanks) + kHeader.size();
  const std::vector<std::string> fields = text::Split(header.substr(after), ",");
  if (fields.size() < 2) return false;
  const std::string status = text::Trim(fields[1]);
  return status == "2" || status == "3";
}

// The header's <length>, its last field: the octets of the PDU after the
// service-centre field. None when it is not a number.
std::optional<size_t> DeclaredLength(const std::string& header) {
  const std::string field = text::Trim(header.substr(header.rfind(',') + 1));
  if (field.empty() || field.size() > 4 ||
      !std::all_of(field.begin(), field.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  return std::stoul(field);
}

// The octets of a PDU line after its service-centre field; none when the
// line is no whole hex octets (the codec says why).
std::optional<size_t> PduLength(const std::string& hex) {
  if (hex.size() < 2 || hex.size() % 2 != 0 ||
      !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  const size_t centre = std::stoul(hex.substr(0, 2), nullptr, 16);
  const size_t octets = hex.size() / 2 - 1;
  if (centre > octets) return std::nullopt;
  return octets - centre;
}

// Why a listed PDU line cannot be the message its header announces: an
// unsolicited line that broke into it, or octets lost on the way, leave it
// shorter (or longer) than the header's length. Empty when it fits.
std::string LengthMismatch(const std::string& header, const std::string& hex) {
  const std::optional<size_t> declared = DeclaredLength(header);
  const std::optional<size_t> actual = PduLength(hex);
  if (!declared || !actual || *declared == *actual) return "";
  return "the listing gives " + std::to_string(*declared) + " octets, its PDU line holds " +
         std::to_string(*actual);
}

}  // namespace

// The messages of a listing: each "+CMGL" header with the PDU line after
// it, taken together, so a PDU line is never read as a header. Outgoing
// messages are passed over; a PDU line that cannot be the message its header
// announces carries why. `whole` is false when the last header has no PDU
// line.
std::vector<ListedMessage> ListedIn(const std::string& reply, const std::string& memory, bool& whole) {
  std::vector<ListedMessage> listed;
  whole = true;
  const std::vector<std::string> lines = text::Split(reply, "\r\n");
  for (size_t i = 0; i < lines.size(); i += 2) {
    while (i < lines.size() && !IsHeader(lines[i])) ++i;
    if (i == lines.size()) break;
    const std::string index = MessageIndex(lines[i]);
    if (index.empty()) {  // nothing to delete it by: left for another reader
      Console->ReportProblem("the listing of " + memory + " holds a header without an index: " + lines[i]);
      continue;
    }
    if (i + 1 == lines.size()) {
      Console->ReportProblem("the listing of " + memory + " ends with the header of SMS " + index +
                             " without its PDU line");
      whole = false;
      break;
    }
    if (IsOutgoing(lines[i])) continue;
    listed.push_back({{memory, index}, lines[i + 1], LengthMismatch(lines[i], lines[i + 1])});
  }
  return listed;
}

