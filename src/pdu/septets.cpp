/*
 * Packs and unpacks GSM 7-bit septets with a 32-bit accumulator. Pack adds each septet above the
 * bits already held and emits every full octet. AppendPackedHex sizes the output with PackedSize
 * and lets Pack write hex digits in place. UnpackSeptets works the other way, pulling in the next
 * octet whenever fewer than 7 bits remain. SeptetCount works out how many septets received data
 * holds from its octet count and its length octet.
 */
#include "pdu/septets.h"

#include <cstdint>

#include "pdu/hex.h"

namespace pdu {

namespace {

// Packs the septets least significant bit first after fill_bits zero bits
// (fewer than 8), handing each finished octet to emit.
template <typename Emit>
void Pack(std::string_view septets, unsigned fill_bits, Emit emit) {
  uint32_t acc = 0;
  int bits = static_cast<int>(fill_bits);
  for (const char s : septets) {
    acc |= static_cast<uint32_t>(static_cast<uint8_t>(s) & 0x7F) << bits;
    bits += 7;
    if (bits >= 8) {
      emit(static_cast<uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  // A leftover of 1 to 7 bits still holds the high bits of the last septet, so it goes out as one
  // more octet. Example: 8 septets with no fill make 56 bits, which end with bits at 0 after 7
  // octets, so no extra octet is emitted.
  if (bits > 0) emit(static_cast<uint8_t>(acc & 0xFF));
}

size_t PackedSize(size_t septets, unsigned fill_bits) { return (fill_bits + septets * 7 + 7) / 8; }

}  // namespace

void AppendPackedHex(std::string& out, std::string_view septets, unsigned fill_bits) {
  // Taken modulo 8 so that PackedSize and Pack agree on fewer than 8 leading bits.
  fill_bits %= 8;
  const size_t at = out.size();
  // PackedSize matches the octets Pack emits, so every resized character gets written. Example: 1
  // fill bit and 3 septets give (1 + 21 + 7) / 8 = 3 octets, which is 6 hex digits.
  out.resize(at + 2 * PackedSize(septets.size(), fill_bits));
  char* p = out.data() + at;
  Pack(septets, fill_bits, [&p](uint8_t octet) { p = WriteHexOctet(p, octet); });
}

std::string UnpackSeptets(std::string_view octets, size_t count, size_t skip_bits) {
  std::string out(count, '\0');
  size_t next = skip_bits / 8;  // next octet to take into the accumulator
  uint32_t acc = 0;
  int bits = 0;
  // When the skip ends inside an octet, the rest of that octet is preloaded so the first septet
  // starts exactly at bit skip_bits. Example: skip_bits 7 leaves octet 0 shifted down by 7, with
  // bits = 1.
  if (skip_bits % 8 != 0 && next < octets.size()) {
    acc = static_cast<uint8_t>(octets[next++]) >> (skip_bits % 8);
    bits = 8 - static_cast<int>(skip_bits % 8);
  }
  for (size_t t = 0; t < count; ++t) {
    if (bits < 7) {
      const uint32_t octet = next < octets.size() ? static_cast<uint8_t>(octets[next]) : 0;
      ++next;
      acc |= octet << bits;
      bits += 8;
    }
    out[t] = static_cast<char>(acc & 0x7F);
    acc >>= 7;
    bits -= 7;
  }
  return out;
}

size_t SeptetCount(size_t octet_count, unsigned length_octet) {
  size_t n = octet_count * 8 / 7;
  // Example: 7 octets with length 8 give 8, then 7 (a multiple of 7), then 8 again (a length that
  // is a multiple of 8); 7 octets with length 7 give 7.
  if (octet_count % 7 == 0 && n > 0) --n;
  if (length_octet % 8 == 0 && octet_count > 0) ++n;
  return n;
}

}  // namespace pdu
