// Boot to the first frame of the main menu: data files loaded and checked, scenes registered,
// the boot scene run until "MainMenu" has had a frame. Budget: 20 ms headless (300 ms with a
// window). The saved state is an in-memory SQLite database, so the first-launch writes are part
// of every iteration. Headless, the sound clips are known by their lengths and not synthesised.
#include <benchmark/benchmark.h>

#include <memory>

#include "backends/desktop/sqlite_store.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "core/catalogue.h"
#include "engine/engine_world.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

void BM_BootToMainMenu(benchmark::State& state) {
  brak::content::setSoundSamplesWanted(false);
  for (auto _ : state) {
    auto loaded = brak::loadGameData(BRAKKALOR_DATA);
    if (!loaded) {
      state.SkipWithError(loaded.error.c_str());
      return;
    }
    brak::Random random(1);
    brak::ManualClock clock(brak::kUnixEpochTicks);
    auto store = brak::SqliteStore::open(":memory:", clock);
    brak::TemplateLibrary templates;
    brak::SceneRegistry scenes;
    brak::content::registerAll(scenes, templates, *loaded.value, "MainMenu");
    brak::EngineWorld world(random, clock, *store, templates, scenes);
    world.loadSceneNow(brak::content::kBootScene);
    int frames = 0;
    do {
      world.frame(1.0f / 60.0f);
      ++frames;
    } while (world.sceneName() != "MainMenu" && frames < 600);
    world.frame(1.0f / 60.0f);
    benchmark::DoNotOptimize(frames);
  }
}
BENCHMARK(BM_BootToMainMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
