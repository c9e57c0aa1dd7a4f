// The spawner's every-frame step in a running City level: the road ring and the obstacle rows
// recycled while the container moves at a fast car's pace. Part of the 0.5 ms a running level
// may spend per frame; it must also allocate nothing (counted in tests/track).
#include <benchmark/benchmark.h>

#include "content/track.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "track/spawn_manager_city.h"

namespace {

void BM_SpawnerFrame(benchmark::State& state) {
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  const brak::GameData& data = *loaded.value;
  brak::Random random(1);
  brak::ManualClock clock(0);
  brak::MemoryStore store;
  brak::TemplateLibrary templates;
  brak::SceneRegistry scenes;
  templates.add(data.catalogue.cars.front().carTemplate);
  brak::content::registerTrackTemplates(scenes, templates, data);
  brak::Transform* road = nullptr;
  brak::SpawnManagerCity* spawner = nullptr;
  scenes.add("Bench", [&](brak::World& w) {
    brak::GameObject& container = w.create("Road");
    container.setTag("MainRoad");
    container.transform().setRotation(brak::Quat::euler(-90, 0, 0));
    road = &container.transform();
    spawner = &brak::content::addSpawner(w.create("SpawnManager"), container.transform(), data);
  });
  brak::EngineWorld world(random, clock, store, templates, scenes);
  world.loadSceneNow("Bench");
  world.frame(1.0f / 60.0f);  // scene start

  float z = 0;
  for (auto _ : state) {
    z += 1.2f;  // 72 units per second
    brak::Vec3 p = road->position();
    p.z = z;
    road->setPosition(p);
    spawner->OnFrame();
  }
  benchmark::DoNotOptimize(spawner->begin);
}
BENCHMARK(BM_SpawnerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
