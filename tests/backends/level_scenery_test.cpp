// Every level looks like itself, whichever car drives it. Each (level, car) pair of the catalogue
// is drawn offscreen, small, at the moment the level is built (the car on its start line, the
// interface hidden), under one sky and light for all, so that only what stands beside the road
// tells the pictures apart. The land beside the road, above the walls, must differ from level to
// level, and be the same for every car that drives one level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_audio.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/gl_screenshot.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "content/sprite_looks.h"
#include "core/keys.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "support/game_data.h"

namespace brak::test {
namespace {

constexpr int kW = 256, kH = 144;  // 16:9, as the game's virtual screen

// The two bands beside the road where the scenery shows above the walls and below the sky's top,
// as fractions of the picture: the road, its walls and the car lie between them.
struct Band {
  float x0, x1, y0, y1;  // from the left and from the top
};
constexpr Band kSceneryBands[] = {{0.0f, 0.28f, 0.0f, 0.26f}, {0.72f, 1.0f, 0.0f, 0.26f}};

using Picture = std::vector<std::uint8_t>;  // RGBA, rows from the top

// Shares of the bands' pixels. Two cars on one level differ there only where a wall's top or a
// tall obstacle reaches into a band's corner (under 2 % seen); two levels differ by 8 % or more
// (the two beaches, whose low land shows least above the walls).
constexpr double kSameLand = 0.03;
constexpr double kOtherLand = 0.06;

// The share of the scenery bands' pixels whose largest channel difference passes 24 of 255.
double sceneryDifference(const Picture& a, const Picture& b) {
  long over = 0, all = 0;
  for (const Band& band : kSceneryBands)
    for (int y = static_cast<int>(band.y0 * kH); y < static_cast<int>(band.y1 * kH); ++y)
      for (int x = static_cast<int>(band.x0 * kW); x < static_cast<int>(band.x1 * kW); ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
        int most = 0;
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int{a[i + c]} - int{b[i + c]}));
        over += most > 24;
        ++all;
      }
  return static_cast<double>(over) / static_cast<double>(all);
}

TEST(LevelScenery, EveryLevelShowsItsOwnSceneryWithEveryCarThatDrivesIt) {
  const GameData& data = gameData();
  content::setSoundSamplesWanted(false);
  const Vec2 savedScreen = Canvas::screenSize();
  Canvas::screenSize() = {1280, 720};
  std::string why;
  auto fe = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, kW, kH, content::renderContent(), why);
  if (!fe) {
    Canvas::screenSize() = savedScreen;
    GTEST_SKIP() << "no offscreen GL 3.3 here: " << why;
  }

  Random random(7);
  ManualClock clock(kUnixEpochTicks);
  MemoryStore store;
  TemplateLibrary templates;
  SceneRegistry scenes;
  content::registerAll(scenes, templates, data, "MainMenu");
  auto world = std::make_unique<EngineWorld>(random, clock, store, templates, scenes);
  HeadlessAudio audio([](std::string_view) {});
  world->provide<Audio>(&audio);
  ASSERT_TRUE(world->loadSceneNow(content::kBootScene));

  // By level: the first car's picture and its name, then every other car's.
  struct Shot {
    std::string car;
    Picture picture;
  };
  std::map<Levels, std::vector<Shot>> shots;
  const char* out = std::getenv("BRAKKALOR_RENDER_OUT");
  for (int car = 0; car < data.catalogue.size(); ++car)
    for (Levels level : data.catalogue.cars[static_cast<std::size_t>(car)].level) {
      const std::string name(levelName(level));
      const std::string carName = data.catalogue.cars[static_cast<std::size_t>(car)].carName;
      SCOPED_TRACE(name + " with " + carName);
      store.setInt(keys::kCurrentCar, car);
      ASSERT_TRUE(world->loadSceneNow(name));
      world->frame(1.0f / 60);
      world->forEachObject([](GameObject& o) {
        if (o.get<Canvas>()) o.setActive(false);
      });
      SceneLook& look = world->create("SameSky").add<Environment>().look;
      look.skyTop = look.horizon = look.fog = {0.6f, 0.6f, 0.6f, 1};
      look.fogStart = 60;
      look.fogEnd = 150;
      look.sunDirection = {0.3f, -1, -0.5f};
      look.sun = {1, 1, 1, 1};
      look.ambient = {0.45f, 0.45f, 0.45f, 1};
      Shot shot{carName, {}};
      ASSERT_TRUE(fe->renderer().renderToImage(*world, kW, kH, shot.picture));
      if (out) writePng(std::string(out) + "/scenery-" + name + "-" + carName + ".png", kW, kH, shot.picture);
      shots[level].push_back(std::move(shot));
    }
  Canvas::screenSize() = savedScreen;
  ASSERT_EQ(shots.size(), static_cast<std::size_t>(kLevelCount)) << "a level that no car drives";

  // One level, any car: the same land (only a car's road and walls, outside the bands, differ).
  for (const auto& [level, list] : shots)
    for (std::size_t i = 1; i < list.size(); ++i)
      EXPECT_LE(sceneryDifference(list.front().picture, list[i].picture), kSameLand)
          << levelName(level) << ": " << list.front().car << " and " << list[i].car << " see other scenery";
  // Two levels: two lands, whichever cars drive them.
  for (auto a = shots.begin(); a != shots.end(); ++a)
    for (auto b = std::next(a); b != shots.end(); ++b)
      for (const Shot& sa : a->second)
        for (const Shot& sb : b->second) {
          const double d = sceneryDifference(sa.picture, sb.picture);
          EXPECT_GE(d, kOtherLand) << levelName(a->first) << " with " << sa.car << " looks like "
                                   << levelName(b->first) << " with " << sb.car << " (" << d * 100
                                   << " % of the scenery differs)";
        }
}

}  // namespace
}  // namespace brak::test
