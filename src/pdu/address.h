#pragma once
// An address field (TS 23.040 9.1.2.5) as it stands in the PDU: no country
// code is added, so the value is the one the network carried.
#include <cstdint>
#include <string>
#include <string_view>

#include "pdu/hex_cursor.h"

namespace pdu {

struct Address {
  uint8_t type = 0;  // the type-of-address octet
  // "+" and the digits for an international number, the name for an
  // alphanumeric address, the digits as they stand for any other.
  std::string value;
};

// Reads the length (useful semi-octets), the type of address and the value.
// `role` names the field in a failure ("recipient address length", ...).
bool ReadAddress(HexCursor& in, std::string_view role, Address& out);

}  // namespace pdu
