// The sound manager's calls that a running level makes within a frame (a coin, a gear change:
// turbo one-shot, exhaust pop, engine pitch) through the headless device. Reports the heap
// brak::test::allAllocations() per iteration, which must stay 0 for the frame loop's budget.
#include <benchmark/benchmark.h>

#include "backends/headless/headless_audio.h"
#include "content/boot_services.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "support/allocation_counter.h"

namespace {

void BM_SoundCallsOfAFrame(benchmark::State& state) {
  brak::Random random(1);
  brak::ManualClock clock(0);
  brak::MemoryStore store;
  brak::TemplateLibrary templates;
  brak::SceneRegistry scenes;
  brak::AudioClip coin{"coinSound", 0.1f, 0, {}}, turbo{"turboBlow", 0.3f, 0, {}},
      engine{"carEngineClips", 3, 0, {}};
  brak::AudioClip pops[2] = {{"exhaust", 0.2f, 0, {}}, {"exhaust", 0.2f, 0, {}}};
  brak::HeadlessAudio device([](std::string_view e) { benchmark::DoNotOptimize(e.data()); });
  scenes.add("Bench", [&](brak::World& w) {
    brak::content::createSoundManager(
        w, {&coin, {&engine, &engine, &engine}, {&engine, &engine, &engine}, {&pops[0], &pops[1]}, {&coin}});
  });
  brak::EngineWorld world(random, clock, store, templates, scenes);
  world.provide<brak::Audio>(&device);
  world.loadSceneNow("Bench");
  world.frame(1.0f / 60.0f);
  brak::SoundManager& m = *brak::SoundManager::instance;
  m.SetEngineType(brak::EngineType::V8);
  m.CarAccelerateSound();
  m.PlayButtonSound(&coin);  // warms the device's event text

  const long before = brak::test::allAllocations();
  long iterations = 0;
  for (auto _ : state) {
    m.PlayButtonSound(&coin);
    m.PlayButtonSound(&turbo);
    m.PlayExhaustSound();
    m.SetAccelerationPitch(1.5f, 0.5f, 0.0012f, 0.01f);
    ++iterations;
  }
  state.counters["allocs_per_iter"] =
      iterations
          ? static_cast<double>(brak::test::allAllocations() - before) / static_cast<double>(iterations)
          : 0.0;
}
BENCHMARK(BM_SoundCallsOfAFrame)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
