// The status action's wall time: the built program runs /action=status
// against the fake modem (in this process, on a pseudo-terminal, answering
// at once), from its start to its exit. Goal: under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "support/fake_modem.h"
#include "support/program.h"

namespace {

void StatusAgainstInstantModem(benchmark::State& state) {
  FakeModem modem;
  Program program;
  for (auto _ : state) {
    const RunResult r = program.Run({"/action=status", modem.PortOption(), "/quiet"});
    if (r.exit_code != 0 || modem.Commands().size() != 11) {
      state.SkipWithError("the status did not run through");
      break;
    }
    modem.ClearRecord();
    state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
  }
}
BENCHMARK(StatusAgainstInstantModem)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
