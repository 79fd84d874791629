#pragma once
// TP-UDL and TP-UD (TS 23.040 9.2.3.16, 9.2.3.24): the length octet, the
// optional user-data header and the text, 7-bit packed or UCS2.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdu/hex_cursor.h"
#include "pdu/user_data_header.h"

namespace pdu {

struct UserData {
  std::string text;
  std::optional<Concatenation> concatenation;
};

// Reads the user data at the cursor, from its length octet to the end of
// the PDU. A header (has_header: TP-UDHI) is skipped, its concatenation
// element kept; on the 7-bit path the fill bits after it too. Data longer
// than the length octet says decodes whole; data shorter fails. The cursor
// keeps what the record shows as left unread: it moves past the length
// octet of 7-bit data and stays before that of UCS2 data.
bool DecodeUserData(HexCursor& in, bool ucs2, bool has_header, UserData& out);

// Appends the length octet and the user data: `header` (its octets, length
// octet first; empty for none) and then the text (UTF-8) as GSM septets
// after the fill bits that bring it to a septet boundary, or as UTF-16
// units. The length counts septets (header and fill included) or octets.
void AppendUserData(std::string& out, std::string_view header, std::string_view text, bool ucs2);

}  // namespace pdu
