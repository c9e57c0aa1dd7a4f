// A first launch as a window draws it: the renderer made, the game booted to its main menu, Play
// pressed there after a second, and the City run that it starts driven by the autopilot, every frame drawn
// offscreen at 1280x720 and finished (glFinish), with Mesa's shader cache off unless the caller's environment
// says otherwise (MESA_SHADER_CACHE_DISABLE), so that every shader and every variant of one that a GL state
// needs is compiled in this run, as on a machine's first launch. Reported against the median of
// the level's frames (the target is 1.5 times it): the level's first frame (behind the fade), the
// run's first (the start tap: the HUD and the exhaust flames first drawn), the first gear change
// (the flames again) and the worst. The first frame drawn at all (the menu's) is reported in
// milliseconds.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "autopilot/autopilot.h"
#include "backends/sdl/sdl_front_end.h"
#include "car/car_controller.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "core/catalogue.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "render_main.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 1200;  // the menu, the fade, the start and about fifteen seconds of driving
constexpr int kPlayAt = 60;    // the frame that presses Play in the menu

float carGear(brak::World& world) {
  brak::GameObject* car = world.findWithTag("Player");
  const auto* c = car ? car->get<brak::CarController>() : nullptr;
  return c ? c->gear : 0;
}

void BM_FirstLaunch(benchmark::State& state) {
  brak::content::setSoundSamplesWanted(false);
  auto loaded = brak::loadGameData(BRAKKALOR_DATA);
  if (!loaded) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  for (auto _ : state) {
    auto fe = brak::bench::openOffscreen(state, 1280, 720);
    if (!fe) return;
    brak::Random random{1};
    brak::ManualClock clock{brak::kUnixEpochTicks};
    brak::MemoryStore store;
    brak::TemplateLibrary templates;
    brak::SceneRegistry scenes;
    brak::content::registerAll(scenes, templates, *loaded.value, "MainMenu");
    auto world = std::make_unique<brak::EngineWorld>(random, clock, store, templates, scenes);
    world->loadSceneNow(brak::content::kBootScene);
    brak::Autopilot pilot(true);
    std::vector<double> levelMs;
    int firstLevel = -1, firstRun = -1, firstGear = -1;
    float gearAtStart = -1;
    double launchMs = 0;
    for (int f = 0; f < kFrames; ++f) {
      if (f == kPlayAt) world->input().queuePointer({brak::PointerAction::Kind::Click, {}, 0, "startGame"});
      if (world->sceneName() == "City") pilot.drive(*world);
      world->frame(kDt);
      const auto t = std::chrono::steady_clock::now();
      fe->renderer().renderOffscreen(*world, 1280, 720);
      glFinish();
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
      if (std::getenv("FIRST_LAUNCH_TRACE"))
        std::fprintf(stderr, "%d %s %.2f gear %.0f\n", f, world->sceneName().c_str(), ms, carGear(*world));
      if (f == 0) launchMs = ms;
      if (world->sceneName() != "City") continue;
      if (firstLevel < 0) firstLevel = static_cast<int>(levelMs.size());
      const float gear = carGear(*world);
      if (gearAtStart < 0 && gear > 0) {
        gearAtStart = gear;
        firstRun = static_cast<int>(levelMs.size());
      }
      if (firstGear < 0 && gearAtStart > 0 && gear > gearAtStart)
        firstGear = static_cast<int>(levelMs.size());
      levelMs.push_back(ms);
    }
    if (firstLevel < 0 || firstGear < 0) {
      state.SkipWithError("the City run did not start or change gear");
      return;
    }
    std::vector<double> sorted = levelMs;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // The flames show in the frame of the change or the next one.
    const double gearMs =
        std::max(levelMs[static_cast<std::size_t>(firstGear)],
                 levelMs[std::min(static_cast<std::size_t>(firstGear) + 1, levelMs.size() - 1)]);
    const double levelFirstMs = levelMs[static_cast<std::size_t>(firstLevel)];
    const double runFirstMs = levelMs[static_cast<std::size_t>(firstRun)];
    state.counters["launch_frame_ms"] = launchMs;
    state.counters["median_ms"] = median;
    state.counters["first_level_frame_ms"] = levelFirstMs;
    state.counters["first_run_frame_ms"] = runFirstMs;
    state.counters["first_gear_change_ms"] = gearMs;
    state.counters["first_level_frame_x_median"] = levelFirstMs / median;
    state.counters["first_run_frame_x_median"] = runFirstMs / median;
    state.counters["first_gear_change_x_median"] = gearMs / median;
    state.counters["worst_level_frame_x_median"] = *std::max_element(levelMs.begin(), levelMs.end()) / median;
  }
}
BENCHMARK(BM_FirstLaunch)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

// Without the references of render_main.h: nothing is drawn before the launch.
int main(int argc, char** argv) {
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
