// EncodePDU and DecodePDU of one full message, 7-bit and UCS2. The codec
// takes its country code as an argument: no profile, no folder. The number
// is set once outside the loop; an even-length number is left unchanged by
// EncodePDU, so the loop measures the encoder alone.
#include <benchmark/benchmark.h>

#include <string>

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

void BM_EncodeSevenBit160(benchmark::State& s) { Encode(s, 0, kSevenBit160); }
void BM_EncodeUcs2Seventy(benchmark::State& s) { Encode(s, 8, kUcs2Seventy); }
void BM_DecodeSevenBit160(benchmark::State& s) { Decode(s, 0, kSevenBit160); }
void BM_DecodeUcs2Seventy(benchmark::State& s) { Decode(s, 8, kUcs2Seventy); }

BENCHMARK(BM_EncodeSevenBit160);
BENCHMARK(BM_EncodeUcs2Seventy);
BENCHMARK(BM_DecodeSevenBit160);
BENCHMARK(BM_DecodeUcs2Seventy);

}  // namespace

BENCHMARK_MAIN();
