// Rendering one frame of each level in a run offscreen at 1280x720 and 1920x1080, with a car that
// drives there (Zombieland's run opens with its tutorial over a dimmed screen), each beside the
// shared clear-only and floor references of render_main.h.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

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
  renderLevel(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
              static_cast<int>(state.range(2)));
}

// BM_RenderLevel_<level>_<w>x<h>: every level at both budget sizes, each set against the floor of
// the same size and program run (scripts/bench prints the ratios).
void registerLevels() {
  for (int i = 0; i < static_cast<int>(std::size(kLevels)); ++i)
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}})
      benchmark::RegisterBenchmark(("BM_RenderLevel_" + std::string(kLevels[i].level) + "_" +
                                    std::to_string(w) + "x" + std::to_string(h))
                                       .c_str(),
                                   BM_RenderLevel)
          ->Args({i, w, h})
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1.0)
          ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  registerLevels();
  return brak::bench::renderBenchmarkMain(argc, argv);
}
