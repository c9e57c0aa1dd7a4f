// The interface behaviours: a button's press animation and a flashing button, both in real time.
#include <gtest/gtest.h>

#include <vector>

#include "engine/world_fixture.h"
#include "platform/widgets.h"
#include "ui/button_flick.h"
#include "ui/press_tween.h"

namespace brak::test {
namespace {

constexpr float kDt = 0.02f;  // one frame per step of the curve

class PressTweenTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    GameObject& canvas = world().create("Canvas");
    canvas.add<Canvas>();
    GameObject& o = world().create("spinButton", &canvas);
    Image& img = o.add<Image>();
    img.raycastTarget = true;
    button = &o.add<Button>();
    button->onClick.subscribe([this] { ++clicks; });
    tween = &o.add<PressTween>();
  }
  void press() {
    PointerAction a;
    a.kind = PointerAction::Kind::Click;
    a.widget = "spinButton";
    world().input().queuePointer(a);
  }
  float scale() const { return tween->transform().localScale().x; }

  Button* button = nullptr;
  PressTween* tween = nullptr;
  int clicks = 0;
};

TEST_F(PressTweenTest, TakesSixteenStepsToShrinkAndGrowBack) {
  EXPECT_EQ(tween->thisButton, button);
  press();
  frames(1, kDt);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->enabled());
  std::vector<float> scales;
  for (int i = 0; i < 40 && tween->_currentAnimationTime < tween->tweenTime; ++i) {
    scales.push_back(scale());
    frames(1, kDt);
  }
  // A 32-bit time after 15 additions of 0.02 is still below 0.3: a sixteenth step runs.
  EXPECT_EQ(tween->steps(), 16);
  float smallest = 1;
  for (float s : scales) smallest = std::min(smallest, s);
  EXPECT_NEAR(smallest, 0.8f, 0.01f);
  EXPECT_NEAR(scales.front(), 1.0f, 1e-5f);
  frames(2, kDt);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  // Unresponsive for one more real second, then enabled again.
  frames(45, kDt);
  EXPECT_FALSE(button->enabled());
  frames(10, kDt);
  EXPECT_TRUE(button->enabled());
}

TEST_F(PressTweenTest, AClickMidTweenRestartsTheCurveWithoutASecondTween) {
  press();
  frames(8, kDt);
  const int stepsBefore = tween->steps();
  EXPECT_GT(tween->_currentAnimationTime, 0.1f);
  press();
  frames(1, kDt);
  EXPECT_EQ(clicks, 1);  // the button is off: only the curve restarts
  EXPECT_LT(tween->_currentAnimationTime, 0.05f);
  for (int i = 0; i < 40 && tween->_currentAnimationTime < tween->tweenTime; ++i) frames(1, kDt);
  // One tween: its steps go on counting from where they were.
  EXPECT_EQ(tween->steps(), stepsBefore + 16);
}

TEST_F(PressTweenTest, AClickInTheFinalSecondChangesNothing) {
  press();
  frames(25, kDt);  // past the curve, inside the second
  ASSERT_FALSE(button->enabled());
  const int steps = tween->steps();
  press();
  frames(1, kDt);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_EQ(tween->steps(), steps);
  frames(50, kDt);
  EXPECT_TRUE(button->enabled());
  EXPECT_EQ(clicks, 1);
}

TEST_F(PressTweenTest, RunsWhileTheGameIsPaused) {
  world().setTimeScale(0);
  press();
  frames(8, kDt);
  EXPECT_LT(scale(), 0.95f);
  frames(70, kDt);
  EXPECT_TRUE(button->enabled());
  EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(PressTweenTest, HiddenMidTweenTheButtonComesBackWhole) {
  press();
  frames(6, kDt);
  ASSERT_LT(scale(), 0.95f);
  button->gameObject().setActive(false);
  button->gameObject().setActive(true);
  EXPECT_FLOAT_EQ(scale(), 1.0f);
  EXPECT_TRUE(button->enabled());
  press();
  frames(1, kDt);
  EXPECT_EQ(clicks, 2);
}

TEST_F(PressTweenTest, TheButtonShrinksOnScreen) {
  const float before = button->gameObject().get<Image>()->screenRect().w;
  press();
  frames(8, kDt);
  EXPECT_LT(button->gameObject().get<Image>()->screenRect().w, before * 0.9f);
}

class ButtonFlickTest : public WorldTest {};

TEST_F(ButtonFlickTest, SwapsItsTwoColoursEveryPointSevenRealSecondsEvenWhilePaused) {
  const Color a{1, 0, 0, 1}, b{0, 1, 0, 1};
  scenes.add("Flick", [&](World& w) {
    GameObject& o = w.create("winNewCarButton");
    o.add<Image>();
    o.add<ButtonFlick>().buttonColors = {a, b};
  });
  ASSERT_TRUE(world().loadSceneNow("Flick"));
  world().setTimeScale(0);
  GameObject& o = *world().find("winNewCarButton");
  Image& img = *o.get<Image>();
  EXPECT_EQ(img.color, b);  // the first swap comes at once
  frames(34, 0.02f);        // 0.68 s
  EXPECT_EQ(img.color, b);
  frames(2, 0.02f);
  EXPECT_EQ(img.color, a);
  frames(36, 0.02f);  // a swap waits at least its 0.7 s: it comes on the first frame past them
  EXPECT_EQ(img.color, b);
  // Hidden, it stops; shown again, it flashes on.
  o.setActive(false);
  frames(80, 0.02f);
  EXPECT_EQ(img.color, b);
  o.setActive(true);
  EXPECT_EQ(img.color, a);
}

}  // namespace
}  // namespace brak::test
