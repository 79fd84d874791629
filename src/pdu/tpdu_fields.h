#pragma once
// Bits and sizes of TPDU fields that the encoder and the decoders share
// (3GPP TS 23.040 9.2.3).
#include <cstddef>
#include <cstdint>

namespace pdu {

// TP-UDHI (9.2.3.23): the user data begins with a header.
constexpr uint8_t kUserDataHeader = 0x40;
// TP-DCS (TS 23.038 4): the bit that picks UCS2 over the 7-bit alphabet here.
constexpr uint8_t kUcs2Bit = 0x08;
// TP-SCTS and TP-DT (9.2.3.11, 9.2.3.13): seven octets, fourteen semi-octets.
constexpr size_t kTimeStampDigits = 14;

}  // namespace pdu
