// A running City level drawn offscreen at 1920x1080 with the 3D scene at a render scale (drawn
// smaller, stretched over the frame, the interface drawn on it at full size), on llvmpipe with
// two threads unless LP_NUM_THREADS says otherwise. Budget: at the scale the Low quality picks
// on a software renderer, at most 0.6 times the full-size floor (BM_FillOnce_1920x1080 of
// render_main.h, measured in the same run). The frames at full scale and at Medium's scale are
// measured beside it, the least scale (half), and the Low quality's whole frame (its nearer fog
// too).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/scenes.h"
#include "core/catalogue.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/quality.h"
#include "platform/random.h"
#include "render_main.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// Range 0: the graphics quality (0 Low, 2 High); range 1: the render scale in percent.
void BM_RenderCityScaled(benchmark::State& state) {
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  auto fe = brak::bench::openOffscreen(state, kW, kH);
  if (!fe) return;
  brak::bench::RunningCity city(*loaded.value);
  if (!city.error.empty()) {
    state.SkipWithError(city.error.c_str());
    return;
  }
  // The main menu applies the saved quality in the game; here the level is entered directly.
  const int savedLevel = brak::QualitySettings::level();
  brak::QualitySettings::setLevel(static_cast<int>(state.range(0)), true);
  fe->renderer().setSceneScale(static_cast<float>(state.range(1)) / 100.0f);
  fe->renderer().renderOffscreen(*city.world, kW, kH);  // meshes, labels and buffers made once
  glFinish();
  for (auto _ : state) {
    fe->renderer().renderOffscreen(*city.world, kW, kH);
    glFinish();
  }
  brak::QualitySettings::setLevel(savedLevel, true);
  state.counters["scale"] = fe->renderer().sceneScale();
  state.counters["drawn"] = fe->renderer().stats().drawn;
  state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void registerScaled() {
  constexpr int kLow = 0, kHigh = 2;
  const int lowScale = static_cast<int>(brak::QualitySettings::look(kLow).softwareScale * 100 + 0.5f);
  const int mediumScale = static_cast<int>(brak::QualitySettings::look(1).softwareScale * 100 + 0.5f);
  struct Row {
    const char* name;
    int level, percent;
  };
  for (const Row& r : {Row{"BM_RenderCityAtFullScale_1920x1080", kHigh, 100},
                       Row{"BM_RenderCityAtMediumScale_1920x1080", kHigh, mediumScale},
                       Row{"BM_RenderCityAtLowScale_1920x1080", kHigh, lowScale},
                       Row{"BM_RenderCityLowQuality_1920x1080", kLow, lowScale},
                       Row{"BM_RenderCityAtHalfScale_1920x1080", kHigh, 50}})
    benchmark::RegisterBenchmark(r.name, BM_RenderCityScaled)
        ->Args({r.level, r.percent})
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
}

}  // namespace

int main(int argc, char** argv) {
  registerScaled();
  return brak::bench::renderBenchmarkMain(argc, argv);
}
