// One frame of a running City level without rendering: the car's physics steps and contacts,
// the spawner, the run controller and the autopilot that drives. Budget: 0.5 ms a frame and no
// heap allocation; the allocations counted while timing are reported per frame.
#include <benchmark/benchmark.h>


#include "autopilot/autopilot.h"
#include "content/scenes.h"
#include "core/catalogue.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "support/allocation_counter.h"

namespace {

void BM_CityFrameWithTheCar(benchmark::State& state) {
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  brak::Random random(1);
  brak::ManualClock clock(brak::kUnixEpochTicks);
  brak::MemoryStore store;
  brak::TemplateLibrary templates;
  brak::SceneRegistry scenes;
  brak::content::registerAll(scenes, templates, *loaded.value, "City");
  brak::EngineWorld world(random, clock, store, templates, scenes);
  world.loadSceneNow(brak::content::kBootScene);
  brak::Autopilot pilot(true);  // taps start and drives
  constexpr float dt = 1.0f / 60.0f;
  for (int i = 0; i < 600; ++i) {  // boot, load, start, and the first gears
    pilot.drive(world);
    world.frame(dt);
  }
  if (world.sceneName() != "City" || !world.findWithTag("Player")) {
    state.SkipWithError("the City run did not start");
    return;
  }
  long frames = 0;
  const long before = brak::test::allAllocations();
  for (auto _ : state) {
    pilot.drive(world);
    world.frame(dt);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(brak::test::allAllocations() - before) / static_cast<double>(frames) : 0.0;
  state.counters["car_alive"] = world.findWithTag("Player") ? 1 : 0;
}
BENCHMARK(BM_CityFrameWithTheCar)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace

BENCHMARK_MAIN();
