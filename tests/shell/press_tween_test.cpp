// The press animation: its steps, a click while it runs, a click while it rests, and pause.
#include <gtest/gtest.h>

#include "engine/world_fixture.h"
#include "shell/press_tween.h"

namespace brak::test {
namespace {

// Plays PressTween through whole frames and checks it from outside, by the click count, the
// button's enabled flag and its x scale. SetUp builds the scene and keeps pointers into it for the
// tests. click() queues a pointer event and also runs the frame that delivers it, so each click
// moves the world on by kDt. The button stays disabled from an accepted click until the curve and
// the rest after it are over.
class PressTweenTest : public WorldTest {
 protected:
  static constexpr float kDt = 0.02f;
  void SetUp() override {
    WorldTest::SetUp();
    scenes.add("S", [this](World& w) {
      GameObject& canvas = w.create("Canvas");
      canvas.add<Canvas>();
      GameObject& o = w.create("spinButton", &canvas);
      o.add<Image>().raycastTarget = true;
      button = &o.add<Button>();
      button->onClick.subscribe([this] { ++clicks; });
      tween = &o.add<PressTween>();
    });
    ASSERT_TRUE(world().loadSceneNow("S"));
  }
  void click() {
    world().input().queuePointer({PointerAction::Kind::Click, {}, 0, "spinButton", false});
    world().frame(kDt);
  }
  float scale() { return button->transform().localScale().x; }
  // Frames until the button takes clicks again.
  int framesUntilEnabled() {
    int n = 0;
    // The cap turns a button that never comes back into a result of 1000 instead of a hang.
    while (!button->enabled() && n < 1000) {
      world().frame(kDt);
      ++n;
    }
    return n;
  }
  Button* button = nullptr;
  PressTween* tween = nullptr;
  int clicks = 0;
};

TEST_F(PressTweenTest, WithTheDefaultsTheCurveTakesSixteenStepsAndBottomsOutAtHalfTime) {
  EXPECT_EQ(tween->thisButton, button);
  click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->enabled());
  float lowest = 1;
  while (tween->_currentAnimationTime < tween->tweenTime) {
    world().frame(kDt);
    lowest = std::min(lowest, scale());
  }
  // 15 additions of 0.02 in 32-bit floats stay below 0.3, so a 16th step runs.
  float t = 0;
  int steps = 0;
  while (t < 0.3f) {
    t += 0.02f;
    ++steps;
  }
  EXPECT_EQ(steps, 16);
  // The loop above repeats the same float additions, so both sums carry the same rounding and can
  // be compared directly.
  EXPECT_FLOAT_EQ(tween->_currentAnimationTime, t);
  // The steps fall at 0.14 and 0.16 s, not on the middle at 0.15 s, hence the tolerance.
  EXPECT_NEAR(lowest, 1 - tween->shrinkage, 0.01f);
  EXPECT_FLOAT_EQ(tween->scaleAt(tween->tweenTime / 2), 0.8f);
  EXPECT_GT(framesUntilEnabled(), 0);
  EXPECT_FLOAT_EQ(scale(), 1);
  click();
  EXPECT_EQ(clicks, 2) << "the button takes clicks again after its rest";
}

TEST_F(PressTweenTest, AClickWhileItShrinksRestartsTheCurveWithoutASecondTween) {
  click();
  for (int i = 0; i < 6; ++i) world().frame(kDt);
  const float deep = scale();
  EXPECT_LT(deep, 0.9f);
  click();
  EXPECT_EQ(clicks, 1) << "the button itself ignores clicks meanwhile";
  EXPECT_GT(scale(), deep) << "back near the start of the curve";
  EXPECT_NEAR(tween->_currentAnimationTime, 0.02f, 1e-6f);
  framesUntilEnabled();
  EXPECT_FLOAT_EQ(scale(), 1);
  // 16 steps of 0.02 make 0.32.
  EXPECT_NEAR(tween->_currentAnimationTime, 0.32f, 1e-5f) << "one curve ran to its end";
}

TEST_F(PressTweenTest, AClickDuringTheRestChangesNothing) {
  auto restFrames = [&](bool clickInRest) {
    click();
    while (tween->_currentAnimationTime < tween->tweenTime) world().frame(kDt);
    world().frame(kDt);
    int n = 1;
    if (clickInRest) {
      click();
      // click() ran a frame of its own, which belongs to the rest being measured.
      ++n;
    }
    EXPECT_FLOAT_EQ(scale(), 1);
    return n + framesUntilEnabled();
  };
  const int plain = restFrames(false);
  const int clicked = restFrames(true);
  EXPECT_EQ(plain, clicked);
  EXPECT_EQ(clicks, 2);
}

TEST_F(PressTweenTest, ItRunsWhileThePauseStopsTime) {
  world().setTimeScale(0);
  click();
  // With the click's own frame this is about 0.18 s, just past the deepest point.
  for (int i = 0; i < 8; ++i) world().frame(kDt);
  EXPECT_LT(scale(), 0.9f);
  EXPECT_GT(framesUntilEnabled(), 0);
}

}  // namespace
}  // namespace brak::test
