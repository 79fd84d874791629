/*
 * Converts between octets and uppercase hex text, and swaps semi-octet pairs. Writing goes through
 * WriteHexOctet and Hex. Reading uses a 256-entry table built at compile time, which maps each
 * byte to its digit value or -1, and HexDigitValue, ParseHex and HexToBytes all share it.
 */
#include "pdu/hex.h"

#include <array>

namespace pdu {

namespace {

// Every byte starts at -1, so only '0'-'9', 'A'-'F' and 'a'-'f' get a value.
constexpr std::array<int8_t, 256> MakeDigitValues() {
  std::array<int8_t, 256> values{};
  for (auto& v : values) v = -1;
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<int8_t>(d);
  for (int d = 0; d < 6; ++d) {
    values['A' + d] = static_cast<int8_t>(10 + d);
    values['a' + d] = static_cast<int8_t>(10 + d);
  }
  return values;
}
constexpr std::array<int8_t, 256> kDigitValues = MakeDigitValues();

}  // namespace

std::string PadHex2(std::string_view x) {
  if (x.size() == 1) return std::string("0") + x[0];
  return std::string(x);
}

std::string Hex(uint32_t value) {
  char buf[8];
  size_t n = 0;
  // Digits come out lowest first and are copied back in reverse: 0x1A3 fills buf with '3','A','1'
  // and returns "1A3". The do-loop makes zero give "0", and eight slots hold any 32-bit value.
  do {
    buf[n++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  std::string out;
  out.reserve(n);
  while (n > 0) out += buf[--n];
  return out;
}

void AppendHexField(std::string& out, uint32_t value) {
  // Below 256 the field is always two digits (5 gives "05"); above that it takes as many as needed
  // (0x1A3 gives "1A3").
  if (value < 256) {
    char pair[2];
    WriteHexOctet(pair, static_cast<uint8_t>(value));
    out.append(pair, 2);
  } else {
    out += Hex(value);
  }
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
  const size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  char* p = out.data() + at;
  for (const char b : bytes) p = WriteHexOctet(p, static_cast<uint8_t>(b));
}

std::string SwapSemiOctets(std::string_view x) {
  std::string out(x);
  for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

int HexDigitValue(char c) { return kDigitValues[static_cast<unsigned char>(c)]; }

bool ParseHex(std::string_view hex, uint32_t& value) {
  if (hex.empty() || hex.size() > 8) return false;
  uint32_t v = 0;
  for (const char c : hex) {
    const int d = HexDigitValue(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  value = v;
  return true;
}

bool HexToBytes(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.resize(hex.size() / 2);
  int bad = 0;  // a non-hex digit makes it negative
  // bytes is resized and written even when false comes back.
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigitValue(hex[2 * i]);
    const int lo = HexDigitValue(hex[2 * i + 1]);
    bad |= hi | lo;
    bytes[i] = static_cast<char>((hi << 4) | lo);
  }
  return bad >= 0;
}

}  // namespace pdu
