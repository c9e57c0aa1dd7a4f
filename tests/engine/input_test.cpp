// Keys, the "Horizontal" axis and pointer routing to widgets.
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "world_fixture.h"

namespace brak::test {
namespace {

TEST(Input, KeysGoDownAndUpForOneFrameAndTheAxisEasesInAndOut) {
  Input in;
  constexpr float dt = 0.1f;
  in.queueKey(Key::D, true);
  in.beginFrame(dt);
  EXPECT_TRUE(in.getKeyDown(Key::D));
  EXPECT_TRUE(in.getKey(Key::D));
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.3f, 1e-6);
  in.beginFrame(dt);
  EXPECT_FALSE(in.getKeyDown(Key::D));
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.6f, 1e-6);
  for (int i = 0; i < 5; ++i) in.beginFrame(dt);
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 1.0f);

  in.queueKey(Key::D, false);
  in.queueKey(Key::Left, true);
  in.beginFrame(dt);
  EXPECT_TRUE(in.getKeyUp(Key::D));
  EXPECT_NEAR(in.getAxis("Horizontal"), -0.3f, 1e-6) << "a reversal snaps through 0";
  EXPECT_EQ(in.getAxisRaw("Horizontal"), -1);
  in.queueKey(Key::Left, false);
  in.beginFrame(dt);
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(in.getAxis("Vertical"), 0);
}

class Counter : public BehaviourOf<Counter> {
 public:
  int downs = 0, ups = 0;
  bool OnPointerDown(const PointerEvent&) override { return ++downs; }
  bool OnPointerUp(const PointerEvent&) override { return ++ups; }
};

class PointerTest : public WorldTest {
 protected:
  // Two full-screen buttons; "top" is later in the hierarchy, so it is drawn over "bottom".
  void build() {
    scenes.add("S", [this](World& w) {
      GameObject& canvas = w.create("Canvas");
      canvas.add<Canvas>();
      for (const char* name : {"bottom", "top"}) {
        GameObject& o = w.create(name, &canvas);
        auto& img = o.add<Image>();
        img.fill();
        img.raycastTarget = true;
        o.add<Button>().onClick.subscribe([this, name] { clicks.emplace_back(name); });
      }
    });
    world().loadSceneNow("S");
  }
  void tap(Vec2 at) {
    world().input().queuePointer({PointerAction::Kind::Down, at, 0, {}});
    world().input().queuePointer({PointerAction::Kind::Up, at, 0, {}});
    frames(1);
  }
  Button& button(const char* name) { return *world().find(name)->get<Button>(); }
  std::vector<std::string> clicks;
};

TEST_F(PointerTest, TheTopmostWidgetTakesTheClick) {
  build();
  tap({100, 100});
  EXPECT_EQ(clicks, std::vector<std::string>{"top"});

  button("top").interactable = false;
  tap({100, 100});
  EXPECT_EQ(clicks, std::vector<std::string>{"top"})
      << "a button that cannot be used takes the click and does nothing";

  world().find("top")->add<WidgetGroup>().blocksRaycasts = false;
  tap({100, 100});
  EXPECT_EQ(clicks, (std::vector<std::string>{"top", "bottom"})) << "a group that lets input through";

  tap({-5, 100});
  EXPECT_EQ(clicks.size(), 2u) << "off the screen";
}

TEST_F(PointerTest, AScriptedPressGoesToTheNamedWidgetAndAReleaseElsewhereIsNoClick) {
  build();
  auto& held = world().find("bottom")->add<Counter>();
  world().input().queuePointer({PointerAction::Kind::Down, {}, 0, "bottom"});
  frames(1);
  EXPECT_EQ(held.downs, 1);
  world().input().queuePointer({PointerAction::Kind::Up, {}, 0, "bottom"});
  frames(1);
  EXPECT_EQ(held.ups, 1);
  EXPECT_TRUE(clicks.empty()) << "a press and a release are no click";
  world().input().queuePointer({PointerAction::Kind::Click, {}, 0, "bottom"});
  frames(1);
  EXPECT_EQ(held.downs, 2) << "every behaviour of the object gets the event";
  EXPECT_EQ(clicks, std::vector<std::string>{"bottom"}) << "named: it goes to the widget even if covered";
  clicks.clear();

  // A press that is dragged off and released is no click.
  world().input().queuePointer({PointerAction::Kind::Down, {10, 10}, 1, {}});
  world().input().queuePointer({PointerAction::Kind::Move, {20, 10}, 1, {}});
  world().input().queuePointer({PointerAction::Kind::Up, {20, 10}, 1, {}});
  frames(1);
  EXPECT_TRUE(clicks.empty());

  std::vector<std::string> logged;
  auto previous = setLogSink([&](std::string_view t) { logged.emplace_back(t); });
  world().find("top")->setActive(false);
  world().input().queuePointer({PointerAction::Kind::Click, {}, 0, "top"});
  frames(1);
  setLogSink(std::move(previous));
  EXPECT_EQ(logged, std::vector<std::string>{"input: no shown widget named top"});
}

TEST_F(WorldTest, AnimatorsPlayNamedStatesAndReportThem) {
  scenes.add("S", [](World& w) {
    auto& a = w.create("FadePanel").add<Animator>();
    a.states = {{"FadeIn", 1.0f}, {"FadeOut", 0.5f}};
    a.unscaledTime = true;
  });
  world().setTracing(true);
  world().loadSceneNow("S");
  auto& anim = *world().find("FadePanel")->get<Animator>();
  world().takeEvents();
  anim.Play("FadeOut");
  world().setTimeScale(0);
  frames(15);
  EXPECT_TRUE(anim.isPlaying("FadeOut"));
  EXPECT_NEAR(anim.normalizedTime(), 0.5f, 1e-3) << "unscaled: it plays while time stands still";
  std::vector<std::string> logged;
  auto previous = setLogSink([&](std::string_view t) { logged.emplace_back(t); });
  anim.Play("Spin");
  setLogSink(std::move(previous));
  EXPECT_EQ(anim.currentState(), "FadeOut");
  EXPECT_EQ(logged, std::vector<std::string>{"animator FadePanel: no state Spin"});
  EXPECT_EQ(world().takeEvents(), std::vector<std::string>{"anim:FadePanel:FadeOut"});
}

}  // namespace
}  // namespace brak::test
