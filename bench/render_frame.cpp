// Rendering one frame of a running City level at 1280x720 offscreen (EGL, llvmpipe with two
// threads unless LP_NUM_THREADS says otherwise): the 3D pass through the main camera and the
// run's interface on top, finished on the GPU side (glFinish). Budget: 8 ms a frame.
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

namespace {

struct RunningCity {
  brak::Random random{1};
  brak::ManualClock clock{brak::kUnixEpochTicks};
  brak::MemoryStore store;
  brak::TemplateLibrary templates;
  brak::SceneRegistry scenes;
  std::unique_ptr<brak::EngineWorld> world;
  std::string error;

  explicit RunningCity(const brak::GameData& data) {
    brak::content::registerAll(scenes, templates, data, "City");
    world = std::make_unique<brak::EngineWorld>(random, clock, store, templates, scenes);
    world->loadSceneNow(brak::content::kBootScene);
    // Into the level, the start tap, then a few seconds of driving.
    for (int f = 0; f < 240; ++f) {
      if (f == 30) world->input().queuePointer({brak::PointerAction::Kind::Click, {}, 0, "startButton"});
      world->frame(1.0f / 60.0f);
    }
    if (world->sceneName() != "City") error = "the City level did not load";
  }
};

void BM_RenderRunningCity(benchmark::State& state) {
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  brak::Canvas::screenSize() = {1280, 720};
  std::string why;
  auto fe = brak::SdlFrontEnd::open(brak::SdlFrontEnd::Mode::Offscreen, 1280, 720,
                                    {brak::content::buildMesh, brak::content::meshBakesSize,
                                     brak::content::lookForScene},
                                    why);
  if (!fe) {
    state.SkipWithError(("no offscreen GL: " + why).c_str());
    return;
  }
  RunningCity city(*loaded.value);
  if (!city.error.empty()) {
    state.SkipWithError(city.error.c_str());
    return;
  }
  fe->renderer().renderOffscreen(*city.world, 1280, 720);  // meshes built and uploaded once
  glFinish();
  for (auto _ : state) {
    fe->renderer().renderOffscreen(*city.world, 1280, 720);
    glFinish();
  }
  const auto& s = fe->renderer().stats();
  state.counters["drawn"] = s.drawn;
  state.counters["culled"] = s.culled;
  state.counters["widgets"] = s.widgets;
  state.counters["triangles"] = s.triangles;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_RenderRunningCity)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // The budget is set for llvmpipe on two threads, drawn offscreen; the caller may say otherwise.
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
