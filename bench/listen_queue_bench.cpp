// The listener's figures with the shared queue, on the built program
// against fake modems that answer at once (the tests' database server:
// fsync off, so these are the gateway's costs, not a disk's).
//
// TwoListenersDrain: 1,000 rows queued at once (one INSERT) while two
// listeners, each on its own fake modem, wait; rows a second from the
// INSERT to the last row recorded "sent".
//
// InsertToPdu: an idle listener (poll 60 s, so only the notification
// wakes it); one row queued, until the fake modem holds the whole PDU;
// median and worst over the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "bench_database.h"
#include "console/console.h"
#include "queue/queue_connection.h"
#include "support/fake_modem.h"
#include "support/program.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ScriptedTerminal terminal;
clsConsole console{terminal};
SteadyClock steady;

std::unique_ptr<RunningProgram> Listen(const Program& program, const FakeModem& modem, const std::string& url) {
  auto listener = program.Start({"/action=listen", modem.PortOption(), "/ccode=65", "/quiet"},
                                RunOptions().WithEnv("QUORVEX_QUEUE=" + url));
  // Started once the start sequence and the first listing went by.
  modem.WaitForCommands(6, 5s);
  std::this_thread::sleep_for(200ms);
  return listener;
}

void TwoListenersDrain(benchmark::State& state) {
  Console = &console;
  const std::string url = BenchDatabase(state);
  if (url.empty()) return;
  QueueConnection db(url, steady);
  if (!db.Connect()) return state.SkipWithError("no connection");
  ScopedTempDir links("quorvex-link");
  FakeModem a(links.Path("a")), b(links.Path("b"));
  Program pa, pb;
  auto la = Listen(pa, a, url);
  auto lb = Listen(pb, b, url);
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const auto start = Clock::now();
    db.Execute("INSERT INTO quorvex.outbox (recipients, text, keep_log) SELECT ARRAY['9123' || lpad(n::text, 4, "
               "'0')], 'row ' || n, false FROM generate_series(1, $1::integer) AS n",
               {std::to_string(rows)});
    while (db.Execute("SELECT count(*) FROM quorvex.outbox WHERE state = 'queued' OR state = 'sending'")
               .Integer(0, 0) > 0)
      std::this_thread::sleep_for(2ms);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["rows_per_s"] = rows / seconds;
  }
}
BENCHMARK(TwoListenersDrain)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void InsertToPdu(benchmark::State& state) {
  Console = &console;
  const std::string url = BenchDatabase(state);
  if (url.empty()) return;
  QueueConnection db(url, steady);
  if (!db.Connect()) return state.SkipWithError("no connection");
  ScopedTempDir links("quorvex-link");
  FakeModem modem(links.Path("m"));
  Program program;
  auto listener = Listen(program, modem, url);
  std::vector<double> ms;
  for (auto _ : state) {
    const size_t before = modem.Commands().size();
    const auto start = Clock::now();
    db.Execute("INSERT INTO quorvex.outbox (recipients, text, keep_log) VALUES (ARRAY['91234567'], 'abc', false)");
    // AT+CMGS=<n>, then the PDU.
    if (!modem.WaitForCommands(before + 2, 5s)) return state.SkipWithError("the PDU never came");
    const double taken = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(taken);
    ms.push_back(taken * 1000);
    std::this_thread::sleep_for(20ms);  // the outcome is recorded; the listener idles again
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
}
BENCHMARK(InsertToPdu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
