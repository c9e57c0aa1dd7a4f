// Rendering one frame of the car carousel ("Cars") at 1280x720 offscreen (EGL, llvmpipe with two
// threads unless LP_NUM_THREADS says otherwise): the strip of 33 panels with their models (the
// ones off screen are culled), the shadows and the widgets, finished on the GPU side
// (glFinish). The shared clear-only frame of the same size (render_main.h) is measured beside
// it, for the ratio.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/scenes.h"
#include "core/catalogue.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "render_main.h"

namespace {

struct Garage {
  brak::Random random{1};
  brak::ManualClock clock{brak::kUnixEpochTicks};
  brak::MemoryStore store;
  brak::TemplateLibrary templates;
  brak::SceneRegistry scenes;
  std::unique_ptr<brak::EngineWorld> world;
  std::string error;

  explicit Garage(const brak::GameData& data, const char* scene = "Cars") {
    brak::content::registerAll(scenes, templates, data, scene);
    world = std::make_unique<brak::EngineWorld>(random, clock, store, templates, scenes);
    world->loadSceneNow(brak::content::kBootScene);
    // Into the carousel, then one step to the right: two models on screen, one gliding in.
    for (int f = 0; f < 40; ++f) {
      if (f == 20) world->input().queuePointer({brak::PointerAction::Kind::Click, {}, 0, "rightButton"});
      world->frame(1.0f / 60.0f);
    }
    if (world->sceneName() != scene) error = std::string(scene) + " did not load";
  }
};

void renderScene(benchmark::State& state, const char* scene) {
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  auto fe = brak::bench::openOffscreen(state, 1280, 720);
  if (!fe) return;
  Garage garage(*loaded.value, scene);
  if (!garage.error.empty()) {
    state.SkipWithError(garage.error.c_str());
    return;
  }
  fe->renderer().renderOffscreen(*garage.world, 1280, 720);  // meshes built and uploaded once
  glFinish();
  for (auto _ : state) {
    fe->renderer().renderOffscreen(*garage.world, 1280, 720);
    glFinish();
  }
  const auto& s = fe->renderer().stats();
  state.counters["drawn"] = s.drawn;
  state.counters["culled"] = s.culled;
  state.counters["widgets"] = s.widgets;
  state.counters["triangles"] = s.triangles;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
void BM_RenderCarousel(benchmark::State& state) { renderScene(state, "Cars"); }
BENCHMARK(BM_RenderCarousel)
    ->Name("BM_RenderCarousel_1280x720")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
// The roulette: widgets and labels only, for comparison.
void BM_RenderRoulette(benchmark::State& state) { renderScene(state, "Roulette"); }
BENCHMARK(BM_RenderRoulette)
    ->Name("BM_RenderRoulette_1280x720")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return brak::bench::renderBenchmarkMain(argc, argv); }
