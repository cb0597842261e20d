// Puts an allocation tally into a benchmark's counters, per frame (or per whatever `per` names):
// every allocation, our own code's, and the libraries' (see tests/support/alloc_counter.hpp).
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/alloc_counter.hpp"

namespace sinkhole::bench {

inline void ReportAllocations(benchmark::State& state, const std::string& per, sinkhole::test::Allocations made, double count) {
  if (count <= 0) count = 1;
  state.counters["allocs/" + per] = benchmark::Counter(double(made.total()) / count);
  state.counters["own_allocs/" + per] = benchmark::Counter(double(made.own) / count);
  state.counters["lib_allocs/" + per] = benchmark::Counter(double(made.libraries) / count);
}

}  // namespace sinkhole::bench
