#include "pdu/septets.h"

#include <cstdint>

#include "pdu/gsm_alphabet.h"
#include "pdu/hex.h"

namespace pdu {

std::string PackSeptets(std::string_view septets) {
  std::string out;
  out.reserve((septets.size() * 7 + 7) / 8);
  uint32_t acc = 0;
  int bits = 0;
  for (const char s : septets) {
    acc |= static_cast<uint32_t>(static_cast<uint8_t>(s) & 0x7F) << bits;
    bits += 7;
    if (bits >= 8) {
      out += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) out += static_cast<char>(acc & 0xFF);
  return out;
}

std::string UnpackSeptets(std::string_view octets, size_t count, size_t skip_bits) {
  std::string out(count, '\0');
  for (size_t t = 0; t < count; ++t) {
    const size_t bit = skip_bits + 7 * t;
    const size_t at = bit / 8;
    const unsigned shift = bit % 8;
    uint32_t pair = 0;
    if (at < octets.size()) pair = static_cast<uint8_t>(octets[at]);
    if (at + 1 < octets.size()) pair |= static_cast<uint32_t>(static_cast<uint8_t>(octets[at + 1])) << 8;
    out[t] = static_cast<char>((pair >> shift) & 0x7F);
  }
  return out;
}

size_t SeptetCount(size_t octet_count, unsigned length_octet) {
  size_t n = octet_count * 8 / 7;
  if (octet_count % 7 == 0 && n > 0) --n;
  if (length_octet % 8 == 0 && octet_count > 0) ++n;
  return n;
}

std::string Pack7Bit(std::string_view text, size_t* septets) {
  const std::string codes = TextToSeptets(text);
  if (septets) *septets = codes.size();
  std::string hex;
  AppendHexBytes(hex, PackSeptets(codes));
  return hex;
}

}  // namespace pdu
