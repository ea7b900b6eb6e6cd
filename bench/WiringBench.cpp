// WiringBench.cpp - proves the benchmark wiring: a byte-sum loop against
// std::accumulate over the same buffer.
#include "CompareMain.h"

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Built on the first call and then shared, so neither benchmark times the fill. As 131 is odd,
// each run of 256 bytes holds every byte value once.
const std::vector<uint8_t>& Buffer() {
  static const std::vector<uint8_t> buf = [] {
    std::vector<uint8_t> b(1 << 16);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 131u);
    return b;
  }();
  return buf;
}

void SumOurs(benchmark::State& state) {
  const auto& b = Buffer();
  for (auto _ : state) {
    uint64_t s = 0;
    for (uint8_t v : b) s += v;
    // Without this use of the sum, the optimiser could drop the loop being timed.
    benchmark::DoNotOptimize(s);
  }
}

void SumReference(benchmark::State& state) {
  const auto& b = Buffer();
  for (auto _ : state) {
    // The start value sets the accumulator type, here the same as in SumOurs.
    uint64_t s = std::accumulate(b.begin(), b.end(), uint64_t{0});
    benchmark::DoNotOptimize(s);
  }
}

}  // namespace

KELVRA_BENCH_PAIR(SumOurs, SumReference, "ByteSum");
