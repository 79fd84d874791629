// The shared queue's database side, on a server of its own in a temp folder
// (the tests' server: fsync off, so these are the queue's own costs, not a
// disk's).
//
// DrainTwoGateways: 1,000 queued rows taken by two gateways at once, each on
// its own connection and thread, claim and outcome per row as a listener
// does; rows a second over the whole drain.
//
// InsertToWake: one row queued on one connection, until a gateway listening
// on another connection wakes from its wait; the time from the INSERT's
// start to the wake-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>

#include "bench_database.h"
#include "console/console.h"
#include "queue/outbox.h"
#include "queue/outbox_wakeup.h"
#include "queue/queue_connection.h"
#include "support/scripted_terminal.h"

namespace {

ScriptedTerminal terminal;
clsConsole console{terminal};
SteadyClock steady;

void DrainTwoGateways(benchmark::State& state) {
  Console = &console;
  const std::string url = BenchDatabase(state);
  if (url.empty()) return;
  QueueConnection filler(url, steady);
  if (!filler.Connect()) return state.SkipWithError("no connection");
  constexpr int kRows = 1000;
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    filler.Execute(
        "INSERT INTO quorvex.outbox (recipients, text) "
        "SELECT ARRAY['9' || n], 'bench' FROM generate_series(1, $1::integer) AS n",
        {std::to_string(kRows)});
    state.ResumeTiming();
    std::thread gateways[2];
    for (int g = 0; g < 2; ++g) {
      gateways[g] = std::thread([&url, g] {
        QueueConnection connection(url, steady);
        if (!connection.Connect()) return;
        Outbox outbox(connection);
        const std::string claimer = "bench-" + std::to_string(g);
        std::optional<OutboxEntry> row;
        while (outbox.Claim("COM1", claimer, row) && row) {
          outbox.RecordOutcome(row->id, claimer, {{row->message.recipients[0], true, {1}}});
        }
      });
    }
    for (std::thread& t : gateways) t.join();
    rows += kRows;
  }
  state.SetItemsProcessed(rows);
  Console = nullptr;
}
BENCHMARK(DrainTwoGateways)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void InsertToWake(benchmark::State& state) {
  Console = &console;
  const std::string url = BenchDatabase(state);
  if (url.empty()) return;
  QueueConnection listening(url, steady), queueing(url, steady);
  OutboxWakeup wakeup(listening);
  PollWaiter waiter;
  if (!queueing.Connect() || !wakeup.Arm()) return state.SkipWithError("no connection");
  wakeup.TakeWakeups();
  OutboxMessage message;
  message.recipients = {"91234567"};
  message.text = "wake";
  for (auto _ : state) {
    int64_t id = 0;
    Outbox(queueing).Enqueue(message, id);
    if (!wakeup.WaitForWakeup(5000, waiter)) {
      state.SkipWithError("no wake-up");
      break;
    }
  }
  Console = nullptr;
}
BENCHMARK(InsertToWake)->Unit(benchmark::kMicrosecond)->Iterations(500)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
