// A window resized while a screen shows lays that screen out again: for the main menu, a run's
// interface while it runs, its finish panel and the settings, laid out on one screen and then
// resized mid-scene, every widget's rectangle is the one a scene built at the new size has, and
// the widgets shown stay on the screen.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "support/game_data.h"

namespace brak::test {
namespace {

// One world of the whole game's scenes, with its own store, so that two of them start alike.
struct Game {
  Random random{7};
  ManualClock clock{0};
  MemoryStore store;
  TemplateLibrary templates;
  SceneRegistry scenes;
  std::unique_ptr<EngineWorld> world;
  Game() {
    content::registerAll(scenes, templates, gameData(), "MainMenu");
    world = std::make_unique<EngineWorld>(random, clock, store, templates, scenes);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
  }
};

// Brings a fresh game to the state a screen is checked in.
struct Screen {
  const char* name;
  void (*reach)(Game&);
};
const Screen kScreens[] = {
    {"main menu",
     [](Game& g) {
       g.world->loadSceneNow("MainMenu");
       g.frames(3);
     }},
    {"a run",
     [](Game& g) {
       g.world->loadSceneNow("Zombieland");
       g.frames(2);
       g.world->input().queuePointer(PointerAction::Kind::Click, 0, "startButton");
       g.frames(60);
     }},
    {"the finish panel",
     [](Game& g) {
       g.world->loadSceneNow("City");
       g.frames(2);
       g.world->input().queuePointer(PointerAction::Kind::Click, 0, "startButton");
       g.frames(2);
       g.world->input().queueKey(Key::A, true);  // into the wall
       g.frames(400);
     }},
    {"settings",
     [](Game& g) {
       g.world->loadSceneNow("Settings");
       g.frames(3);
     }},
};

// Every widget's rectangle, by its place in the tree (names and sibling indexes).
std::map<std::string, Rect> rects(EngineWorld& w) {
  std::map<std::string, Rect> out;
  std::map<const GameObject*, std::string> path;
  w.forEachObject([&](GameObject& o) {
    std::string p = o.parent() ? path[o.parent()] + "/" : "";
    const GameObject* parent = o.parent();
    std::size_t index = 0;
    if (parent)
      for (std::size_t i = 0; i < parent->childCount(); ++i)
        if (&parent->childAt(i) == &o) index = i;
    p += o.name() + "#" + std::to_string(index);
    path[&o] = p;
    if (const Widget* wd = o.get<Widget>()) out[p] = wd->screenRect();
  });
  return out;
}

// What leaves the screen among the widgets shown.
std::vector<std::string> offScreen(EngineWorld& w) {
  std::vector<std::string> out;
  const Vec2 s = Canvas::screenSize();
  w.forEachObject([&](GameObject& o) {
    const Widget* wd = o.get<Widget>();
    if (!wd || !o.activeInHierarchy() || o.get<Canvas>()) return;
    // The steering halves and full-screen panels fill the screen; the confetti's picture too.
    const Rect r = wd->screenRect();
    if (r.x < -1 || r.y < -1 || r.x + r.w > s.x + 1 || r.y + r.h > s.y + 1)
      out.push_back(o.name() + " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                    std::to_string(r.w) + "x" + std::to_string(r.h));
  });
  return out;
}

class ResizeLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Canvas::screenSize(); }
  void TearDown() override { Canvas::screenSize() = saved_; }
  Vec2 saved_;
};

TEST_F(ResizeLayoutTest, AScreenResizedMidSceneIsLaidOutAsOneBuiltAtTheNewSize) {
  struct Resize {
    Vec2 from, to;
  };
  // Headless sizes, and the virtual screens of 560x1000, 1920x1080 and 1000x1000 windows.
  const Resize resizes[] = {{{560, 1000}, {1920, 1080}},
                            {{560, 1000}, {1000, 1000}},
                            {{720, 1286}, {1280, 720}},
                            {{720, 1286}, {720, 720}},
                            {{1280, 720}, {720, 1286}}};
  for (const Screen& screen : kScreens)
    for (const Resize& r : resizes) {
      SCOPED_TRACE(std::string(screen.name) + ", " + std::to_string(int(r.from.x)) + "x" +
                   std::to_string(int(r.from.y)) + " to " + std::to_string(int(r.to.x)) + "x" +
                   std::to_string(int(r.to.y)));
      std::map<std::string, Rect> resized;
      {
        Canvas::screenSize() = r.from;
        Game g;
        screen.reach(g);
        Canvas::screenSize() = r.to;
        g.frames(1);
        resized = rects(*g.world);
        EXPECT_EQ(offScreen(*g.world), std::vector<std::string>{});
      }
      Canvas::screenSize() = r.to;
      Game fresh;
      screen.reach(fresh);
      fresh.frames(1);
      const std::map<std::string, Rect> built = rects(*fresh.world);
      ASSERT_EQ(resized.size(), built.size());
      int differing = 0;
      for (const auto& [path, want] : built) {
        const auto it = resized.find(path);
        ASSERT_NE(it, resized.end()) << path;
        const Rect got = it->second;
        const bool same = std::abs(got.x - want.x) < 0.5f && std::abs(got.y - want.y) < 0.5f &&
                          std::abs(got.w - want.w) < 0.5f && std::abs(got.h - want.h) < 0.5f;
        if (!same && ++differing <= 5)
          ADD_FAILURE() << path << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h << ", built "
                        << want.x << "," << want.y << " " << want.w << "x" << want.h;
      }
      EXPECT_EQ(differing, 0);
    }
}

}  // namespace
}  // namespace brak::test
