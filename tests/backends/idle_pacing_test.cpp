// A scene left alone is drawn at a lower rate, and the frame after a device event at once.
#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/sprite_looks.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "support/xvfb.h"

namespace brak::test {
namespace {

TEST(IdlePacing, OnlyAScenePermittedToIdleAndLeftAloneWaitsOutItsSlowerFrame) {
  struct Case {
    double rate, sinceEvent, took, wait;
  };
  const Case cases[] = {
      {0, 5.0, 0.016, 0},       // a scene that never idles
      {20, 0.5, 0.016, 0},      // an event within the last second
      {20, 1.0, 0.016, 0.034},  // left alone: the rest of a twentieth of a second
      {20, 3.0, 0.060, 0},      // a frame that took longer than the slower one
      {20, 3.0, 0.0495, 0},     // less than a millisecond left
  };
  for (const Case& c : cases)
    EXPECT_NEAR(SdlFrontEnd::idleWait(c.rate, c.sinceEvent, c.took), c.wait, 1e-9)
        << c.rate << " fps, " << c.sinceEvent << " s since an event, " << c.took << " s taken";
}

TEST(IdlePacing, AnEventEndsTheIdleWaitAndStaysQueuedForThePoll) {
  XvfbDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  ::setenv("DISPLAY", x.display().c_str(), 1);
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("WAYLAND_DISPLAY");
  const Vec2 savedScreen = Canvas::screenSize();
  std::string why;
  auto fe = SdlFrontEnd::open(SdlFrontEnd::Mode::Window, 320, 180, content::renderContent(), why);
  if (!fe) GTEST_SKIP() << "no window on Xvfb: " << why;
  Random random{7};
  ManualClock clock{0};
  MemoryStore store;
  TemplateLibrary templates;
  SceneRegistry scenes;
  EngineWorld world(random, clock, store, templates, scenes);
  fe->poll(world.input());
  // Left alone past the idle delay, at a rate whose frame would last 20 s.
  SDL_Delay(static_cast<Uint32>(SdlFrontEnd::kIdleAfterSeconds * 1000) + 100);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  fe->setIdleRate(1.0 / 20);
  fe->present(world);  // the first frame sets the pace
  SDL_Event nudge{};
  nudge.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&nudge), 1);
  const auto before = std::chrono::steady_clock::now();
  fe->present(world);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_LT(waited, 10.0) << "the queued event should end the wait";
  SDL_Event got{};
  ASSERT_EQ(SDL_PollEvent(&got), 1) << "the event should stay queued for the next poll";
  EXPECT_EQ(got.type, static_cast<Uint32>(SDL_USEREVENT));
  fe.reset();
  Canvas::screenSize() = savedScreen;
}

}  // namespace
}  // namespace brak::test
