// Rendering one frame of each level in a run at 1280x720 offscreen, with a car that drives
// there, to find the heaviest picture: its time against the City's and against the render
// budget, beside the shared clear-only reference of render_main.h.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/scenes.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "render_main.h"

namespace {

struct LevelCar {
  const char* level;
  int car;
};
// The first car of the catalogue that drives each level.
constexpr LevelCar kLevels[] = {{"City", 0},      {"Bridge", 5},      {"Farmland", 2},   {"Touge", 12},
                                {"Wardesert", 6}, {"Zombieland", 11}, {"Desert", 3},     {"Rally", 7},
                                {"Port", 13},     {"AuBeach", 8},     {"RusWinter", 16}, {"SurfSpot", 25},
                                {"Formula1", 21}, {"SkyRocks", 19}};

struct RunningLevel {
  brak::Random random{1};
  brak::ManualClock clock{brak::kUnixEpochTicks};
  brak::MemoryStore store;
  brak::TemplateLibrary templates;
  brak::SceneRegistry scenes;
  std::unique_ptr<brak::EngineWorld> world;
  std::string error;

  RunningLevel(const brak::GameData& data, const LevelCar& l) {
    store.setInt(brak::keys::kCurrentCar, l.car);
    brak::content::registerAll(scenes, templates, data, l.level);
    world = std::make_unique<brak::EngineWorld>(random, clock, store, templates, scenes);
    world->loadSceneNow(brak::content::kBootScene);
    for (int f = 0; f < 240; ++f) {
      if (f == 30) world->input().queuePointer({brak::PointerAction::Kind::Click, {}, 0, "startButton"});
      world->frame(1.0f / 60.0f);
    }
    if (world->sceneName() != l.level) error = std::string("the ") + l.level + " level did not load";
  }
};

// Level `index` of kLevels at w x h.
void renderLevel(benchmark::State& state, int index, int w, int h) {
  const LevelCar& l = kLevels[index];
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  auto fe = brak::bench::openOffscreen(state, w, h);
  if (!fe) return;
  RunningLevel run(*loaded.value, l);
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  fe->renderer().renderOffscreen(*run.world, w, h);
  glFinish();
  for (auto _ : state) {
    fe->renderer().renderOffscreen(*run.world, w, h);
    glFinish();
  }
  const auto& s = fe->renderer().stats();
  state.counters["drawn"] = s.drawn;
  state.counters["widgets"] = s.widgets;
  state.counters["triangles"] = s.triangles;
  state.SetLabel(l.level);
}

void BM_RenderLevel(benchmark::State& state) {
  renderLevel(state, static_cast<int>(state.range(0)), 1280, 720);
}
BENCHMARK(BM_RenderLevel)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The heaviest of the fourteen pictures by BM_RenderLevel: Zombieland, whose run opens with its
// collect-mode tutorial over a dimmed screen, at both budget sizes.
constexpr int kHeaviest = 5;
static_assert(std::string_view(kLevels[kHeaviest].level) == "Zombieland");
void BM_RenderHeaviestLevel(benchmark::State& state) {
  renderLevel(state, kHeaviest, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_RenderHeaviestLevel)
    ->Name("BM_RenderHeaviestLevel_Zombieland_1280x720")
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_RenderHeaviestLevel)
    ->Name("BM_RenderHeaviestLevel_Zombieland_1920x1080")
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return brak::bench::renderBenchmarkMain(argc, argv); }
