// The warm-up of a level's GL states: done in the first frame of a level drawn after the launch's
// scene, once per state, and never for the launch's scene nor for a screenshot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_audio.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "content/sprite_looks.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "support/game_data.h"

namespace brak::test {
namespace {

constexpr int kWarmW = 320, kWarmH = 180;

TEST(GlWarmUp, WarmsALevelsStatesOnceBehindItsFirstFrameAndNeverTheLaunchOrAScreenshot) {
  content::setSoundSamplesWanted(false);
  const Vec2 savedScreen = Canvas::screenSize();
  Canvas::screenSize() = {1280, 720};
  std::string why;
  auto fe = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, kWarmW, kWarmH, content::renderContent(), why);
  if (!fe) {
    Canvas::screenSize() = savedScreen;
    GTEST_SKIP() << "no offscreen GL 3.3 here: " << why;
  }
  Random random(3);
  ManualClock clock(kUnixEpochTicks);
  MemoryStore store;
  TemplateLibrary templates;
  SceneRegistry scenes;
  content::registerAll(scenes, templates, gameData(), "MainMenu");
  auto world = std::make_unique<EngineWorld>(random, clock, store, templates, scenes);
  HeadlessAudio audio([](std::string_view) {});
  world->provide<Audio>(&audio);
  ASSERT_TRUE(world->loadSceneNow(content::kBootScene));
  world->frame(1.0f / 60);
  ASSERT_EQ(world->sceneName(), "MainMenu");

  // In order, on one renderer: the scene loaded first (none when empty), how the frame is drawn,
  // and whether programs are warmed in it.
  enum class Draw { Stream, Screenshot };
  struct Step {
    const char* what;
    const char* load;
    Draw draw;
    bool warms;
  } const steps[] = {
      {"the launch's menu", "", Draw::Stream, false},
      {"a level's screenshot", "City", Draw::Screenshot, false},
      {"the level drawn in a stream", "", Draw::Stream, true},
      {"its next frame", "", Draw::Stream, false},
      {"the level loaded again", "City", Draw::Stream, false},
      {"the menu again", "MainMenu", Draw::Stream, false},
  };
  std::vector<std::uint8_t> rgba;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (*s.load) {
      ASSERT_TRUE(world->loadSceneNow(s.load));
      ASSERT_EQ(world->sceneName(), s.load);
    }
    if (s.draw == Draw::Stream)
      fe->renderer().renderOffscreen(*world, kWarmW, kWarmH);
    else
      ASSERT_TRUE(fe->renderer().renderToImage(*world, kWarmW, kWarmH, rgba));
    if (s.warms)
      EXPECT_GT(fe->renderer().stats().warmed, 0);
    else
      EXPECT_EQ(fe->renderer().stats().warmed, 0);
    EXPECT_GT(fe->renderer().stats().widgets + fe->renderer().stats().drawn, 0) << "nothing was drawn";
    world->frame(1.0f / 60);
  }
  Canvas::screenSize() = savedScreen;
}

}  // namespace
}  // namespace brak::test
