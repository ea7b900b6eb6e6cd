// CompareMain.h - pairs of benchmarks, ours against a reference, in one run.
//
// Register two benchmarks whose names differ only in their last element,
// "Case/ours" and "Case/reference". After Google Benchmark has run them all,
// the shared main prints, for every case, our time divided by the
// reference's. A ratio below 1 means we are faster.
#pragma once

#include <benchmark/benchmark.h>

#define KELVRA_BENCH_PAIR(fn_ours, fn_ref, case_name)                                   \
  BENCHMARK(fn_ours)->Name(case_name "/ours");                                          \
  BENCHMARK(fn_ref)->Name(case_name "/reference")
