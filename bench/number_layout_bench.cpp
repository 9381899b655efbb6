// The number layouts on values like those of the listings: distances and
// coordinates of a few units, angles, volumes, fractions, and some tiny and
// huge ones; fixed-point doubles and singles at the listings' widths and the
// free-format items. One iteration lays out one number.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "textio/number_layout.hpp"

namespace {

std::vector<double> ListingValues() {
  std::mt19937_64 random(15);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) {
    const double sign = unit(random) < 0.3 ? -1.0 : 1.0;
    switch (i % 6) {
      case 0: values.push_back(sign * 20.0 * unit(random)); break;        // distances
      case 1: values.push_back(sign * unit(random)); break;               // fractions
      case 2: values.push_back(180.0 * unit(random)); break;              // angles
      case 3: values.push_back(2000.0 * unit(random)); break;             // volumes
      case 4: values.push_back(sign * std::pow(10.0, -12.0 + 24.0 * unit(random))); break;
      default: values.push_back(std::round(unit(random) * 1000.0) / 8.0); break;  // ties
    }
  }
  return values;
}

template <typename Layout>
void RunLayout(benchmark::State& state, Layout layout) {
  const std::vector<double> values = ListingValues();
  std::size_t next = 0;
  for (auto _ : state) {
    std::string text = layout(values[next]);
    benchmark::DoNotOptimize(text.data());
    next = (next + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FixedDouble(benchmark::State& state) {
  RunLayout(state, [](double v) { return textio::FormatFixed(v, 12, 6); });
}
void BM_FixedSingle(benchmark::State& state) {
  RunLayout(state, [](double v) { return textio::FormatFixed(static_cast<float>(v), 10, 4); });
}
void BM_FreeDouble(benchmark::State& state) {
  RunLayout(state, [](double v) { return textio::FormatFree(v); });
}
void BM_FreeSingle(benchmark::State& state) {
  RunLayout(state, [](double v) { return textio::FormatFree(static_cast<float>(v)); });
}

BENCHMARK(BM_FixedDouble);
BENCHMARK(BM_FixedSingle);
BENCHMARK(BM_FreeDouble);
BENCHMARK(BM_FreeSingle);

}  // namespace

BENCHMARK_MAIN();
