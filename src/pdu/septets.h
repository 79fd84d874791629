#pragma once
// GSM 7-bit packing: septets laid into an octet stream least significant bit
// first (septet t starts at stream bit 7t).
#include <cstddef>
#include <string>
#include <string_view>

namespace pdu {

// `count` septets read from the stream after `skip_bits` bits. Bits past the
// end of the octets read as 0; the caller keeps count within what the
// octets hold.
std::string UnpackSeptets(std::string_view octets, size_t count, size_t skip_bits = 0);

// Septets the received user data yields: floor(8N/7), one less when N is a
// multiple of 7, one more when the length octet is a multiple of 8 (the last
// octet's unused high bits then form a septet). For well-formed data this is
// the length octet itself.
size_t SeptetCount(size_t octet_count, unsigned length_octet);

// Appends the packed septets as hex: ceil((fill_bits + 7 * count) / 8)
// octets, the fill bits in front and the spare high bits of the last octet 0.
// Fill bits bring text after a user-data header to a septet boundary.
void AppendPackedHex(std::string& out, std::string_view septets, unsigned fill_bits = 0);

}  // namespace pdu
