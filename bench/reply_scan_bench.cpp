// The cost of watching a reply as it grows: one line without a line end, fed
// to the reply scanner in the 1 KiB pieces the driver reads, then its final
// OK. Time per received byte should not grow with the line's length.
#include <benchmark/benchmark.h>

#include <string>

#include "serial/result_lines.h"

namespace {

void BM_ScanLineWithoutLineEnd(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string line = "\r\n" + std::string(size, 'A');
  const std::string end = "\r\nOK\r\n";
  constexpr size_t kPiece = 1024;
  for (auto _ : state) {
    ReplyScanner scanner("OK");
    std::string text;
    text.reserve(line.size() + end.size());
    for (size_t at = 0; at < line.size(); at += kPiece) {
      text.append(line, at, kPiece);
      benchmark::DoNotOptimize(scanner.Scan(text));
    }
    text += end;
    if (scanner.Scan(text) != ReplyScanner::Found::kReply) state.SkipWithError("no reply found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_ScanLineWithoutLineEnd)->Arg(64 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
