#pragma once
// A fresh database on the benchmarks' own PostgreSQL server (started at the
// first use, stopped at exit), for the queue benchmarks.
#include <benchmark/benchmark.h>

#include <string>

#include "support/temp_postgres.h"

// The database's URL, or "" after the state says why there is none.
inline std::string BenchDatabase(benchmark::State& state) {
  if (const std::string why = TempPostgres::MissingReason(); !why.empty()) {
    state.SkipWithError(why.c_str());
    return "";
  }
  TempPostgres& server = TempPostgres::Shared();
  const std::string url = server.Running() ? server.NewDatabase() : "";
  if (url.empty()) state.SkipWithError(server.Failure().c_str());
  return url;
}
