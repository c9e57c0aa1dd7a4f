// What the render benchmarks share: their main, which sets the budget's conditions (llvmpipe on
// two threads, drawn offscreen) unless the caller's environment says otherwise, and the two
// references registered in every program so that each ratio is taken in the same run:
// - a frame of the same offscreen buffer that is only cleared (BM_ClearOnly_1280x720,
//   BM_ClearOnly_1920x1080), which every rendered frame is compared with;
// - the floor (BM_FillOnce_1280x720, BM_FillOnce_1920x1080): cleared, then every pixel drawn once
//   as a mesh is drawn, through the depth test. No frame that covers the screen with meshes drawn
//   that way costs less, so a machine whose floor is over a budget cannot meet it by drawing the
//   scene better, only by drawing it without a depth buffer.
// Every render benchmark is timed by the wall clock (UseRealTime): the GPU's work is done on the
// driver's threads, which the main thread's CPU time leaves out while glFinish waits for them.
#pragma once

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/scenes.h"
#include "content/sprite_looks.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"

namespace brak::bench {

// A City level run into: the boot, the start tap at frame 30 and four seconds of driving, on a
// seeded world of its own; `error` says what went wrong, if anything.
struct RunningCity {
  Random random{1};
  ManualClock clock{kUnixEpochTicks};
  MemoryStore store;
  TemplateLibrary templates;
  SceneRegistry scenes;
  std::unique_ptr<EngineWorld> world;
  std::string error;

  explicit RunningCity(const GameData& data) {
    content::registerAll(scenes, templates, data, "City");
    world = std::make_unique<EngineWorld>(random, clock, store, templates, scenes);
    world->loadSceneNow(content::kBootScene);
    // Into the level, the start tap, then a few seconds of driving.
    for (int f = 0; f < 240; ++f) {
      if (f == 30) world->input().queuePointer({PointerAction::Kind::Click, {}, 0, "startButton"});
      world->frame(1.0f / 60.0f);
    }
    if (world->sceneName() != "City") error = "the City level did not load";
  }
};

// The offscreen front end at w x h with the virtual screen at its usual size, or null with the
// benchmark skipped and the reason given.
inline std::unique_ptr<SdlFrontEnd> openOffscreen(benchmark::State& state, int w, int h) {
  Canvas::screenSize() = {1280, 720};
  std::string why;
  auto fe = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, w, h, content::renderContent(), why);
  if (!fe) state.SkipWithError(("no offscreen GL: " + why).c_str());
  return fe;
}

// A reference frame of the renderer's own offscreen buffer of range 0 x range 1, drawn by `Draw`
// (clearOffscreen: cleared, colour and depth; fillOffscreen: the floor) and finished on the GPU
// side, as a rendered frame is.
template <void (GlRenderer::*Draw)(int, int)>
void referenceFrame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto fe = openOffscreen(state, w, h);
  if (!fe) return;
  (fe->renderer().*Draw)(w, h);
  glFinish();
  for (auto _ : state) {
    (fe->renderer().*Draw)(w, h);
    glFinish();
  }
}

inline void registerReferences() {
  using Frame = void (*)(benchmark::State&);
  constexpr Frame clearOnly = referenceFrame<&GlRenderer::clearOffscreen>;
  constexpr Frame fillOnce = referenceFrame<&GlRenderer::fillOffscreen>;
  for (const auto& [name, frame, w, h] :
       {std::tuple<const char*, Frame, int, int>{"BM_ClearOnly_1280x720", clearOnly, 1280, 720},
        {"BM_ClearOnly_1920x1080", clearOnly, 1920, 1080},
        {"BM_FillOnce_1280x720", fillOnce, 1280, 720},
        {"BM_FillOnce_1920x1080", fillOnce, 1920, 1080}})
    benchmark::RegisterBenchmark(name, frame)
        ->Args({w, h})
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime();
}

inline int renderBenchmarkMain(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  registerReferences();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace brak::bench
