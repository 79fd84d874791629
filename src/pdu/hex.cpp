#include "pdu/hex.h"

namespace pdu {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}

std::string PadHex2(std::string_view x) {
  if (x.size() == 1) return std::string("0") + x[0];
  return std::string(x);
}

std::string Hex(uint32_t value) {
  char buf[8];
  size_t n = 0;
  do {
    buf[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  std::string out;
  out.reserve(n);
  while (n > 0) out += buf[--n];
  return out;
}

void AppendHexField(std::string& out, uint32_t value) {
  if (value < 256) {
    out += kDigits[value >> 4];
    out += kDigits[value & 0xF];
  } else {
    out += Hex(value);
  }
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
  const size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  char* p = out.data() + at;
  for (const char b : bytes) {
    const auto v = static_cast<uint8_t>(b);
    *p++ = kDigits[v >> 4];
    *p++ = kDigits[v & 0xF];
  }
}

std::string SwapSemiOctets(std::string_view x) {
  std::string out(x);
  for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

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
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigitValue(hex[2 * i]);
    const int lo = HexDigitValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<char>((hi << 4) | lo);
  }
  return true;
}

}  // namespace pdu
