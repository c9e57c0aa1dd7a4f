// One saved-state write: SqliteStore::setInt on a file in the temp folder, committed before it
// returns. The budget is 0.2 ms median per write; the "median_ms" counter is the median of the
// individually timed writes, the benchmark's own time is their mean.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/desktop/sqlite_store.h"
#include "platform/clock.h"

namespace {

namespace fs = std::filesystem;

void BM_SqliteSetInt(benchmark::State& state) {
  std::string dir = (fs::temp_directory_path() / "brak_bench_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  brak::ManualClock clock{0};
  auto store = brak::SqliteStore::open(dir + "/saved_state.db", clock);
  // A game writes a handful of keys over and over: coins, best score, the chosen car.
  const std::string keys[] = {"Coins", "Best ScoreCity", "Current Car", "Car UnlockSparrow", "Mute"};
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(state.max_iterations));
  std::int32_t value = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store->setInt(keys[static_cast<std::size_t>(value) % std::size(keys)], value);
    const auto stop = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    ++value;
  }
  if (!samples.empty()) {
    auto mid = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), mid, samples.end());
    state.counters["median_ms"] = *mid;
  }
  store.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

BENCHMARK(BM_SqliteSetInt)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
