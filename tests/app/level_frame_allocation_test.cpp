// A running level allocates nothing in any frame, rendered or not. The autopilot plays City,
// Zombieland and Rally as a player would, drawn offscreen, through a ball kick, the pillar made
// again after it, a crash and the finish panel, and then a restart (Rally's road has no pillars). Scene loads
// and scene starts may allocate; every other frame of a level must not.
//
// A frame that allocates is named with the call stack of its first allocation. With
// BRAKKALOR_ALLOC_TRACE=all every allocating frame is reported, not only the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "autopilot/autopilot.h"
#include "backends/headless/headless_audio.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "content/sprite_looks.h"
#include "core/accessibility.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "support/allocation_counter.h"
#include "track/spawn_manager_city.h"

namespace brak::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 10000;     // per level
constexpr int kW = 192, kH = 108;  // drawn small: the work per label and mesh is the same
// Every frame is run; one in kDrawEvery is drawn, and every frame for kDrawAfterEvent frames after
// something was made, shown or destroyed (a kick, a pillar made again, a crash, the finish panel,
// a scene load), so that a test run stays short.
constexpr int kDrawEvery = 12;
constexpr int kDrawAfterEvent = 30;
constexpr int kRestartAfter = 90;   // frames the finish panel stays up before the restart
constexpr int kPilotFrames = 3000;  // frames of a run the autopilot drives; then the car steers into a wall

struct Level {
  const char* name;
  int car;                  // a catalogue car that drives it
  bool pillars;             // whether its road has gymkhana pillars that the autopilot kicks
  bool accessible = false;  // every accessibility option on (palette, motion, text, pace)
};
constexpr Level kLevels[] = {
    {"City", 0, true}, {"Zombieland", 11, true}, {"Rally", 7, false}, {"City", 0, true, true}};
void PrintTo(const Level& l, std::ostream* os) { *os << l.name; }

const GameData& gameData() {
  static const auto loaded = loadGameData(BRAKKALOR_DATA);
  return *loaded.value;
}

SpawnManagerCity* spawnerOf(EngineWorld& world) {
  SpawnManagerCity* found = nullptr;
  world.forEachObject([&](GameObject& o) {
    if (!found) found = o.get<SpawnManagerCity>();
  });
  return found;
}

// What one level's frames went through.
struct Seen {
  int watchedFrames = 0;
  int kicks = 0;   // a pillar went with its ball
  int remade = 0;  // a pillar was made again afterwards
  int crashes = 0;
  int finishPanels = 0;
  int restarts = 0;
  int pillarFrames = 0;  // frames with a pillar shown
  int drawnFrames = 0;
  bool anyEventSince(const Seen& b) const {
    return kicks != b.kicks || remade != b.remade || crashes != b.crashes || finishPanels != b.finishPanels ||
           restarts != b.restarts;
  }
};

class LevelFrameAllocation : public ::testing::TestWithParam<Level> {};

TEST_P(LevelFrameAllocation, NoFrameAfterTheSceneStartAllocates) {
  const Level level = GetParam();
  ASSERT_TRUE(loadGameData(BRAKKALOR_DATA)) << "game data";
  const bool every = [] {
    const char* v = std::getenv("BRAKKALOR_ALLOC_TRACE");
    return v && std::string(v) == "all";
  }();

  content::setSoundSamplesWanted(false);
  const auto savedScreen = Canvas::screenSize();
  Canvas::screenSize() = {1280, 720};
  std::string why;
  auto fe = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, kW, kH, content::renderContent(), why);
  if (!fe) GTEST_SKIP() << "no offscreen GL 3.3 here: " << why;

  Random random(7);
  ManualClock clock(kUnixEpochTicks);
  MemoryStore store;
  store.setInt(keys::kCurrentCar, level.car);
  if (level.accessible)
    for (AccessOption o : kAccessOptions) store.setInt(accessKey(o), 1);
  TemplateLibrary templates;
  SceneRegistry scenes;
  content::registerAll(scenes, templates, gameData(), level.name);
  auto world = std::make_unique<EngineWorld>(random, clock, store, templates, scenes);
  HeadlessAudio audio([](std::string_view) {});
  world->provide<Audio>(&audio);
  world->loadSceneNow(content::kBootScene);
  Autopilot pilot(true);
  sortDriverAllocations(true);
  const long driverBefore = threadDriverAllocations();

  Seen seen;
  int firstBad = -1;
  std::string report;
  int quiet = 0;  // frames since the last scene change or restart press; watched from 2 on
  int finishShownFor = 0;
  int runFrames = 0;  // since the level was loaded
  int drawBurst = 0;  // frames still to draw one after another
  bool carWasThere = false;
  bool pillarGone[2] = {false, false};
  SpawnManagerCity* spawner = nullptr;
  std::string scene = world->sceneName();
  std::uint64_t loads = world->sceneLoads();
  bool restarting = false;  // from the restart press until the new scene is loaded
  for (int f = 0; f < kFrames; ++f) {
    const Seen earlier = seen;
    // The press that begins a scene load is part of the load.
    const bool restartNow =
        quiet >= 2 && scene == level.name && !restarting && finishShownFor >= kRestartAfter;
    if (restartNow) finishShownFor = 0;
    const bool watched = quiet >= 2 && scene == level.name && !restarting && !restartNow;
    const long before = threadGameAllocations();
    if (watched) armAllocationTrap();
    if (restartNow) world->input().queuePointer({PointerAction::Kind::Click, {}, 0, "RestartLevel"});
    if (runFrames < kPilotFrames) {
      pilot.drive(*world);
    } else if (runFrames == kPilotFrames) {  // steers hard left for good, so that the car runs into something
      world->input().queuePointer({PointerAction::Kind::Up, {}, 2, "RightButton"});
      world->input().queuePointer({PointerAction::Kind::Down, {}, 2, "LeftButton"});
    }
    ++runFrames;
    clock.advance(static_cast<Ticks>(kDt * kTicksPerSecond));
    world->frame(kDt);
    if (f % kDrawEvery == 0 || drawBurst > 0) {
      fe->renderer().renderOffscreen(*world, kW, kH);
      ++seen.drawnFrames;
    }
    drawBurst = std::max(0, drawBurst - 1);
    const long made = threadGameAllocations() - before;
    disarmAllocationTrap();
    const std::string trap = takeAllocationTrap();

    if (watched) {
      ++seen.watchedFrames;
      if (made > 0 && (firstBad < 0 || every)) {
        if (firstBad < 0) firstBad = f;
        report += level.name + std::string(" frame ") + std::to_string(f) + ": " + std::to_string(made) +
                  " allocation(s), the first from\n" + trap;
      }
    }
    if (restartNow) {
      ++seen.restarts;
      restarting = true;
    }
    if (world->sceneLoads() != loads) {  // a scene was loaded at the end of this frame
      loads = world->sceneLoads();
      scene = world->sceneName();
      spawner = nullptr;
      runFrames = 0;
      restarting = false;
      quiet = 0;
      carWasThere = false;
      pillarGone[0] = pillarGone[1] = false;
      drawBurst = kDrawAfterEvent;
      continue;
    }
    ++quiet;
    if (scene != level.name) continue;
    if (!spawner) spawner = spawnerOf(*world);
    const bool car = world->findWithTag("Player") != nullptr;
    if (carWasThere && !car) ++seen.crashes;
    carWasThere = car;
    const GameObject* finish = world->find("finishPanel");
    if (!finish)
      finishShownFor = 0;
    else if (finishShownFor++ == 0)
      ++seen.finishPanels;
    if (spawner && spawner->pillars.size() == 2) {
      for (int slot = 0; slot < 2; ++slot) {
        const GameObject* p = spawner->livePillar(slot);
        if (p && p->activeInHierarchy()) ++seen.pillarFrames;
        const bool gone = p == nullptr;
        if (gone && !pillarGone[slot]) ++seen.kicks;
        if (!gone && pillarGone[slot]) ++seen.remade;
        pillarGone[slot] = gone;
      }
    }
    if (seen.anyEventSince(earlier)) drawBurst = kDrawAfterEvent;
  }
  sortDriverAllocations(false);
  const long driver = threadDriverAllocations() - driverBefore;
  world.reset();
  fe.reset();
  Canvas::screenSize() = savedScreen;

  EXPECT_EQ(firstBad, -1) << report;
  // The frames went through every event that makes or destroys something mid-run.
  EXPECT_GT(seen.watchedFrames, kFrames / 2);
  EXPECT_GT(seen.drawnFrames, kFrames / kDrawEvery);
  if (level.pillars) {
    EXPECT_GE(seen.kicks, 1);
    EXPECT_GE(seen.remade, 1);
  }
  EXPECT_GE(seen.crashes, 1);
  EXPECT_GE(seen.finishPanels, 1);
  EXPECT_GE(seen.restarts, 1);
  std::printf(
      "%s: %d watched frames (%d drawn), %d kicks, %d pillars made again, %d crashes, %d finish panels, %d "
      "restarts, "
      "%d frames with a pillar shown; %ld allocations by the GL driver\n",
      level.name, seen.watchedFrames, seen.drawnFrames, seen.kicks, seen.remade, seen.crashes,
      seen.finishPanels, seen.restarts, seen.pillarFrames, driver);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFrameAllocation, ::testing::ValuesIn(kLevels), [](const auto& info) {
  return std::string(info.param.name) + (info.param.accessible ? "Accessible" : "");
});

}  // namespace
}  // namespace brak::test
