// Frames of a running City level without rendering, driven by the autopilot: the world's own
// frame (physics steps and contacts, the spawner, the run controller), the autopilot's decision,
// and both together with the ratio of game seconds to wall seconds. Budgets: the world 4 us a
// frame, the autopilot 2 us, a headless autopilot run 2000 times real time, and no heap
// allocation (counted while timing, reported per frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "autopilot/autopilot.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "core/catalogue.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "support/allocation_counter.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A City run that the autopilot has started and driven into its first gears.
struct DrivenCity {
  std::optional<brak::GameData> data;  // the scenes refer to it
  brak::Random random{1};
  brak::ManualClock clock{brak::kUnixEpochTicks};
  brak::MemoryStore store;
  brak::TemplateLibrary templates;
  brak::SceneRegistry scenes;
  std::unique_ptr<brak::EngineWorld> world;
  brak::Autopilot pilot{true};
  std::string error;

  DrivenCity() {
    brak::content::setSoundSamplesWanted(false);  // headless: nothing is played
    auto loaded = brak::loadGameData(BRAKKALOR_DATA);
    if (!loaded) {
      error = loaded.error;
      return;
    }
    data.emplace(std::move(*loaded.value));
    brak::content::registerAll(scenes, templates, *data, "City");
    world = std::make_unique<brak::EngineWorld>(random, clock, store, templates, scenes);
    world->loadSceneNow(brak::content::kBootScene);
    for (int i = 0; i < 600; ++i) {  // boot, load, start, and the first gears
      pilot.drive(*world);
      world->frame(kDt);
    }
    if (world->sceneName() != "City" || !world->findWithTag("Player")) error = "the City run did not start";
  }
};

template <class Timed>
void timeFrames(benchmark::State& state, Timed timed) {
  DrivenCity city;
  if (!city.error.empty()) {
    state.SkipWithError(city.error.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  long frames = 0;
  double total = 0;
  const long before = brak::test::allAllocations();
  for (auto _ : state) {
    const double s = timed(city, [] { return Clock::now(); });
    state.SetIterationTime(s);
    total += s;
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(brak::test::allAllocations() - before) / static_cast<double>(frames) : 0.0;
  state.counters["realtime_ratio"] =
      total > 0 ? static_cast<double>(kDt) * static_cast<double>(frames) / total : 0.0;
  state.counters["car_alive"] = city.world->findWithTag("Player") ? 1 : 0;
}

template <class Now>
double seconds(Now now, std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(now() - from).count();
}

// The world's frame alone; the autopilot's input is given outside the timing.
void BM_CityWorldFrame(benchmark::State& state) {
  timeFrames(state, [](DrivenCity& c, auto now) {
    c.pilot.drive(*c.world);
    const auto t = now();
    c.world->frame(kDt);
    return seconds(now, t);
  });
}
BENCHMARK(BM_CityWorldFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000)->UseManualTime();

// The autopilot's decision alone.
void BM_CityAutopilot(benchmark::State& state) {
  timeFrames(state, [](DrivenCity& c, auto now) {
    const auto t = now();
    c.pilot.drive(*c.world);
    const double s = seconds(now, t);
    c.world->frame(kDt);
    return s;
  });
}
BENCHMARK(BM_CityAutopilot)->Unit(benchmark::kMicrosecond)->Iterations(6000)->UseManualTime();

// Both, as a headless autopilot run spends a frame.
void BM_CityFrameWithTheCar(benchmark::State& state) {
  timeFrames(state, [](DrivenCity& c, auto now) {
    const auto t = now();
    c.pilot.drive(*c.world);
    c.world->frame(kDt);
    return seconds(now, t);
  });
}
BENCHMARK(BM_CityFrameWithTheCar)->Unit(benchmark::kMicrosecond)->Iterations(6000)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
