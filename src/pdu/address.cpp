/*
 * Decodes one address field from a hex cursor: the length, the type octet, then either packed GSM
 * septets for an alphanumeric name or swapped semi-octet digits with the filler dropped.
 */
#include "pdu/address.h"

#include "pdu/gsm_alphabet.h"
#include "pdu/hex.h"
#include "pdu/number.h"
#include "pdu/septets.h"

namespace pdu {

namespace {

// Type of number, bits 4-6 of the type of address.
constexpr uint8_t kInternational = 1;
constexpr uint8_t kAlphanumeric = 5;

uint8_t TypeOfNumber(uint8_t type) { return (type >> 4) & 0x07; }

}  // namespace

bool ReadAddress(HexCursor& in, std::string_view role, Address& out) {
  const std::string name(role);
  uint8_t semi_octets;
  if (!in.Octet(name + " address length", semi_octets)) return false;
  if (!in.Octet(name + " type of address", out.type)) return false;
  std::string_view chars;
  // An odd length still fills a whole last octet, so 11 digits take 12 hex characters.
  if (!in.Take(name + " address", semi_octets + (semi_octets % 2u), chars)) return false;

  if (TypeOfNumber(out.type) == kAlphanumeric) {
    std::string octets;
    if (!HexToBytes(chars, octets)) {
      return in.Fail(name + " name", "'" + std::string(chars) + "' is not hex");
    }
    // The length counts the semi-octets the name's septets fill.
    out.value = SeptetsToText(UnpackSeptets(octets, semi_octets * 4u / 7u));
    return true;
  }
  out.value = WithoutFiller(SwapSemiOctets(chars));
  if (TypeOfNumber(out.type) == kInternational) out.value.insert(0, "+");
  return true;
}

}  // namespace pdu
