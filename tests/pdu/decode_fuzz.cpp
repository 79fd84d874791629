// Randomised DecodePDU: mutated real PDUs and random text must decode or
// fail cleanly, never read out of bounds (the build adds the sanitizers).
// A second property: any GSM text survives EncodePDU and DecodePDU. A third:
// the parts of a split text decode back into it, in sequence.
// Usage: pdu_fuzz [seconds] [seed]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "pdu/concatenation.h"
#include "pdu/pdu.h"

namespace {

// These are the same PDUs the decode and concatenation tests read. They cover 7-bit and UCS2
// delivers, user-data headers with 8-bit and 16-bit references and a port element, name senders,
// submits and a status report, so mutations start from every decode path.
const std::vector<std::string> kSeeds = {
    "06915621436587040A9156193254760000506041214365230361F118",
    "069156214365870408811932547600085060412143652306006100620063",
    "0691562143658744" "0A915619325476" "0000" "50604121436523" "0C050003CC0201906536FB0D",
    "0691562143658744" "0A915619325476" "0008" "50604121436523" "0A050003CC020100480069",
    "00" "04" "14D041E19058341E9149E512" "0000" "50604121436523" "00",
    "0691562143658704" "0B915619325476F8" "0000" "50604121436523" "141BC586B2416D529BD786B7E96D7C1BE0A60C",
    "0691562143658744" "0A915619325476" "0000" "50604121436523" "0D060804ABCD0302C8329BFD06",
    "0691562143658744" "0A915619325476" "0000" "50604121436523" "130B05040B8423F00003CC020120CB6CF61B",
    "0051000A9156193254760000FF13" "0500032A0202" "CA6CD03C8D0721CB6CF61B",
    "00" "19" "00" "0A915619325476" "0000" "50604121436523" "0361F118",
    "06915621436587" "06" "2A" "0A915619325476" "50604121436523" "50604121634123" "00",
    "06915621436587" "46" "2A" "0DD0D1FA5B6E2FE301" "50604121436523" "50604121634123" "46"
    "8406080A050003CC020100480069",
};

// Upper- and lower-case digits are both listed, so mutations also try lower case. Cases that pick
// among the first 16 draw upper case only.
const char kHex[] = "0123456789ABCDEFabcdef";

// Applies 1 to 4 random edits. pick(n) draws from 0..n-1 and returns 0 for n 0, so an empty string
// never builds a distribution whose top, n - 1, would wrap around.
std::string Mutate(std::string s, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const int steps = 1 + static_cast<int>(pick(4));
  for (int i = 0; i < steps; ++i) {
    switch (pick(7)) {
      case 0:  // a hex digit changed: lengths and types move
        if (!s.empty()) s[pick(s.size())] = kHex[pick(sizeof kHex - 1)];
        break;
      case 1:  // any byte at all
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
        break;
      case 2:
        // Truncates to any length from 0 to the full size, so the decoder meets a PDU that ends
        // inside a field.
        s.resize(pick(s.size() + 1));
        break;
      case 3:
        s.insert(pick(s.size() + 1), 1, kHex[pick(16)]);
        break;
      case 4:
        // erase stops at the string's end, so a count that overruns it just removes the tail.
        if (!s.empty()) s.erase(pick(s.size()), 1 + pick(4));
        break;
      case 5: {  // a length octet pointing far away
        if (s.size() >= 2) {
          // at is at most size - 2, so at + 1 stays in range. When the pair lands on a length
          // octet, it becomes F0..FF and claims far more data than follows.
          const size_t at = pick(s.size() - 1);
          s[at] = 'F';
          s[at + 1] = kHex[pick(16)];
        }
        break;
      }
      default:
        // Appends a suffix of the string itself, anywhere from empty to the whole string. This
        // lengthens the input with hex that looks like real fields.
        s += s.substr(pick(s.size() + 1));
        break;
    }
  }
  return s;
}

// Only consistency is checked here: success must come with an empty DecodeError, and failure with
// a non-empty one. Reads out of bounds are left to the sanitizers. Any mismatch is printed with
// its input and makes the run fail.
bool DecodesCleanly(const std::string& input) {
  PDU pdu;
  pdu.SetPDU(std::string(input.data(), input.size()));  // exact-size buffer for the sanitizer
  const bool ok = pdu.DecodePDU();
  if (ok != pdu.DecodeError().empty()) {
    std::fprintf(stderr, "result %d but reason '%s' for input '%s'\n", ok, pdu.DecodeError().c_str(),
                 input.c_str());
    return false;
  }
  return true;
}

// A text of GSM characters, extension characters and Greek capitals included.
std::string RandomGsmText(std::mt19937& rng) {
  // The list includes the extension characters, which encode as two-septet escape pairs, and the
  // control characters \n, \r and \f.
  static const std::vector<std::string> kChars = {
      "a", "Z", "0", " ", "@", "£", "$", "¥", "è", "é", "Ç", "\n", "Ø", "\r", "Å", "Δ", "_", "Φ",
      "Ξ", "Æ", "ß", "É", "!", "¤", "¡", "Ä", "§", "¿", "ä", "ü", "à", "^", "{", "}", "\\", "[",
      "~", "]", "|", "€", "\f"};
  std::uniform_int_distribution<size_t> length(0, 80), which(0, kChars.size() - 1);
  std::string text;
  for (size_t n = length(rng); n > 0; --n) text += kChars[which(rng)];
  return text;
}

// Encodes a submit, then takes its user data from character 26 on and grafts it behind a fixed
// deliver header with coding 00. The bytes written for submits are therefore read back through the
// deliver path. Character 26 is where the user-data length octet starts for this 10-digit number.
bool RoundTrips(const std::string& text) {
  PDU out;
  out.SetMSISDN("6591234567");
  out.SetSMSText(text);
  out.EncodePDU();
  PDU in;
  // The submit's user data (after 26 characters for this number) in a deliver.
  in.SetPDU("06915621436587040A9156193254760000" "50604121436523" + out.PDUHex().substr(26));
  if (!in.DecodePDU() || in.SMSText() != text) {
    std::fprintf(stderr, "round trip lost '%s': got '%s' (%s)\n", text.c_str(), in.SMSText().c_str(),
                 in.DecodeError().c_str());
    return false;
  }
  return true;
}

// A text of GSM or of any characters, split into up to 4 parts and decoded
// again part by part.
bool PartsJoin(const std::string& text, int32_t format, std::mt19937& rng) {
  // max_parts is random, from 1 to 4, and so is the reference. A single PDU must carry no
  // concatenation. Several PDUs must be numbered 1..n with total n.
  PDU record;
  record.SetMSISDN("6591234567");
  record.SetTP_DataCode(format);
  const auto parts = pdu::EncodeSubmitParts(record, text, 1 + rng() % 4, static_cast<uint8_t>(rng()));
  std::string joined;
  for (size_t k = 0; k < parts.pdus.size(); ++k) {
    PDU in;
    in.SetPDU(parts.pdus[k]);
    const bool ok = in.DecodePDU();
    const bool numbered = parts.pdus.size() == 1
                              ? !in.Concatenation()
                              : in.Concatenation() && in.Concatenation()->sequence == k + 1 &&
                                    in.Concatenation()->total == parts.pdus.size();
    if (!ok || !numbered) {
      std::fprintf(stderr, "part %zu of '%s' does not decode as it should (%s)\n", k + 1, text.c_str(),
                   in.DecodeError().c_str());
      return false;
    }
    joined += in.SMSText();
  }
  // The joined text must equal parts.text and be a prefix of the input, because text beyond
  // max_parts is cut off rather than rejected.
  if (joined != parts.text || text.compare(0, joined.size(), joined) != 0) {
    std::fprintf(stderr, "parts of '%s' join to '%s'\n", text.c_str(), joined.c_str());
    return false;
  }
  return true;
}

// Up to 300 characters are drawn. The emoji counts as 2 UTF-16 units, so split points regularly
// land on surrogate pairs.
std::string RandomUnicodeText(std::mt19937& rng) {
  static const std::vector<std::string> kChars = {"a", "ж", "日", "\U0001F600", "é", " ", "€"};
  std::uniform_int_distribution<size_t> length(0, 300), which(0, kChars.size() - 1);
  std::string text;
  for (size_t n = length(rng); n > 0; --n) text += kChars[which(rng)];
  return text;
}

}  // namespace

// The run lasts a set number of seconds (3 by default) with a seed (fixed by default). A given
// seed always draws the same sequence, so a failing input recurs with that seed as long as the run
// lasts long enough to reach it.
int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 20240611u;
  std::mt19937 rng(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    // Each batch decodes 256 mutated seeds in turn. Every 8th iteration also tries 0..63 bytes of
    // noise, a GSM round trip, a split of up to 7 GSM texts (format 0, up to 560 characters) and a
    // Unicode split (format 8). The clock is checked only between batches.
    for (int batch = 0; batch < 256; ++batch, ++runs) {
      // runs cycles through the seeds, so each seed is mutated equally often.
      const std::string& seed_pdu = kSeeds[runs % kSeeds.size()];
      if (!DecodesCleanly(Mutate(seed_pdu, rng))) return 1;
      if (batch % 8 == 0) {
        std::string noise(rng() % 64, '\0');
        for (auto& c : noise) c = static_cast<char>(rng());
        if (!DecodesCleanly(noise)) return 1;
        if (!RoundTrips(RandomGsmText(rng))) return 1;
        std::string long_gsm;
        for (int n = static_cast<int>(rng() % 8); n > 0; --n) long_gsm += RandomGsmText(rng);
        if (!PartsJoin(long_gsm, 0, rng)) return 1;
        if (!PartsJoin(RandomUnicodeText(rng), 8, rng)) return 1;
      }
    }
  }
  std::printf("%ld decodes, seed %u\n", runs, seed);
  return 0;
}
