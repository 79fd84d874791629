// EncodePDU and DecodePDU of one full message, 7-bit and UCS2, and
// EncodeSubmitParts of a text that fills 10 concatenated parts. The codec
// takes its country code as an argument: no profile, no folder. The number
// is set once outside the loop; an even-length number is left unchanged by
// EncodePDU, so the loop measures the encoder alone.
#include <benchmark/benchmark.h>

#include <string>

#include "pdu/concatenation.h"
#include "pdu/pdu.h"

namespace {

const std::string kSevenBit160 =
    "How razorback-jumping frogs can level six piqued gymnasts! How razorback-jumping frogs "
    "can level six piqued gymnasts! How razorback-jumping frogs can level six ";
// 70 UTF-16 units: Greek and Cyrillic.
const std::string kUcs2Seventy =
    "Καλημέρα κόσμε, πώς είσαι σήμερα; Привет, мир! Как дела? Всё хорошо, д";

std::string EncodedUserData(int32_t data_code, const std::string& text) {
  PDU pdu;
  pdu.SetCountryCode("65");
  pdu.SetMSISDN("91234567");
  pdu.SetTP_DataCode(data_code);
  pdu.SetSMSText(text);
  pdu.EncodePDU();
  return pdu.PDUHex().substr(26);  // length octet and user data
}

void Encode(benchmark::State& state, int32_t data_code, const std::string& text) {
  PDU pdu;
  pdu.SetCountryCode("65");
  pdu.SetMSISDN("91234567");  // stored as 6591234567: even, no filler added
  pdu.SetTP_DataCode(data_code);
  pdu.SetSMSText(text);
  for (auto _ : state) {
    pdu.EncodePDU();
    benchmark::DoNotOptimize(pdu.PDUHex().data());
  }
  state.SetItemsProcessed(state.iterations());
}

void Decode(benchmark::State& state, int32_t data_code, const std::string& text) {
  const std::string input = std::string("06915621436587040A91561932547600") +
                            (data_code == 0 ? "00" : "08") + "50604121436523" +
                            EncodedUserData(data_code, text);
  PDU pdu;
  for (auto _ : state) {
    pdu.SetPDU(input);
    if (!pdu.DecodePDU()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pdu.SMSText().data());
  }
  if (pdu.SMSText() != text) state.SkipWithError("decoded text differs");
  state.SetItemsProcessed(state.iterations());
}

// Splits and encodes a text of exactly 10 full parts.
void SplitAndEncode(benchmark::State& state, int32_t data_code, const std::string& text) {
  PDU record;
  record.SetCountryCode("65");
  record.SetMSISDN("91234567");
  record.SetTP_DataCode(data_code);
  for (auto _ : state) {
    const pdu::SubmitParts parts = pdu::EncodeSubmitParts(record, text, 10, 0x2A);
    if (parts.pdus.size() != 10 || parts.text.size() != text.size()) state.SkipWithError("not 10 full parts");
    benchmark::DoNotOptimize(parts.pdus.data());
  }
  state.SetItemsProcessed(state.iterations());
}

std::string Repeated(const std::string& s, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += s;
  return out;
}

// 1530 septets (10 x 153) and 670 UTF-16 units (10 x 67).
const std::string kSevenBitTenParts = Repeated("0123456789[abcdefghijklmnopqr", 51);
const std::string kUcs2TenParts = Repeated("Привет, мир! ", 51) + "Привет,";

void BM_SplitEncodeSevenBitTenParts(benchmark::State& s) { SplitAndEncode(s, 0, kSevenBitTenParts); }
void BM_SplitEncodeUcs2TenParts(benchmark::State& s) { SplitAndEncode(s, 8, kUcs2TenParts); }

void BM_EncodeSevenBit160(benchmark::State& s) { Encode(s, 0, kSevenBit160); }
void BM_EncodeUcs2Seventy(benchmark::State& s) { Encode(s, 8, kUcs2Seventy); }
void BM_DecodeSevenBit160(benchmark::State& s) { Decode(s, 0, kSevenBit160); }
void BM_DecodeUcs2Seventy(benchmark::State& s) { Decode(s, 8, kUcs2Seventy); }

BENCHMARK(BM_EncodeSevenBit160);
BENCHMARK(BM_EncodeUcs2Seventy);
BENCHMARK(BM_DecodeSevenBit160);
BENCHMARK(BM_DecodeUcs2Seventy);
BENCHMARK(BM_SplitEncodeSevenBitTenParts);
BENCHMARK(BM_SplitEncodeUcs2TenParts);

}  // namespace

BENCHMARK_MAIN();
