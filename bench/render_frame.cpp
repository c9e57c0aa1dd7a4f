// Rendering one frame of a running City level offscreen (EGL, llvmpipe with two threads unless
// LP_NUM_THREADS says otherwise): the 3D pass through the main camera and the run's interface on
// top, finished on the GPU side (glFinish). Each size has its reference, the shared clear-only
// frame of render_main.h, so that a noisy machine still gives a comparable ratio. Budgets:
// 1280x720 4 ms, 1920x1080 8 ms. Also the allocations of level frames that are run and drawn.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "autopilot/autopilot.h"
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
#include "support/allocation_counter.h"

namespace {

void BM_RenderRunningCity(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  auto fe = brak::bench::openOffscreen(state, w, h);
  if (!fe) return;
  brak::bench::RunningCity city(*loaded.value);
  if (!city.error.empty()) {
    state.SkipWithError(city.error.c_str());
    return;
  }
  fe->renderer().renderOffscreen(*city.world, w, h);  // meshes built and uploaded once
  glFinish();
  const long before = brak::test::threadAllocations();
  long frames = 0;
  for (auto _ : state) {
    fe->renderer().renderOffscreen(*city.world, w, h);
    glFinish();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(brak::test::threadAllocations() - before) / static_cast<double>(frames)
             : 0.0;
  const auto& s = fe->renderer().stats();
  state.counters["drawn"] = s.drawn;
  state.counters["culled"] = s.culled;
  state.counters["widgets"] = s.widgets;
  state.counters["triangles"] = s.triangles;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_RenderRunningCity)
    ->Name("BM_RenderRunningCity_1280x720")
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK(BM_RenderRunningCity)
    ->Name("BM_RenderRunningCity_1920x1080")
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// Level frames as a window runs them: the autopilot drives, the world steps and every frame is
// drawn and finished (a window's swap waits for the frame before it the same way; unfinished,
// the driver queues the frames' commands and their memory without bound). Counts the
// allocations made after the level is running.
void BM_RenderedCityFrames(benchmark::State& state) {
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  auto fe = brak::bench::openOffscreen(state, 640, 360);
  if (!fe) return;
  brak::bench::RunningCity city(*loaded.value);
  if (!city.error.empty()) {
    state.SkipWithError(city.error.c_str());
    return;
  }
  brak::Autopilot pilot(true);
  for (int f = 0; f < 60; ++f) {  // the labels and meshes of the running level made once
    pilot.drive(*city.world);
    city.world->frame(1.0f / 60.0f);
    fe->renderer().renderOffscreen(*city.world, 640, 360);
    glFinish();
  }
  // The GL driver's own allocations (llvmpipe compiling a shader variant the first time it meets
  // a state) are counted apart: they are not the game's.
  brak::test::sortDriverAllocations(true);
  const long before = brak::test::threadGameAllocations();
  const long driverBefore = brak::test::threadDriverAllocations();
  for (auto _ : state) {
    pilot.drive(*city.world);
    city.world->frame(1.0f / 60.0f);
    fe->renderer().renderOffscreen(*city.world, 640, 360);
    glFinish();
  }
  state.counters["allocations"] = static_cast<double>(brak::test::threadGameAllocations() - before);
  state.counters["driver_allocations"] =
      static_cast<double>(brak::test::threadDriverAllocations() - driverBefore);
  brak::test::sortDriverAllocations(false);
}
BENCHMARK(BM_RenderedCityFrames)->Unit(benchmark::kMillisecond)->Iterations(10000)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return brak::bench::renderBenchmarkMain(argc, argv); }
