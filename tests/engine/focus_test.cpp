// The keyboard focus of the widget tree: the arrows move it to the nearest button their way, the
// first press shows it on the default button, Enter presses the focused button as a click and
// takes Enter from the screen, a panel in front takes the focus and gives it back, a mouse hides
// it, the steering halves keep the arrows, a key-binding wait holds it, and the carousel's car
// button steps through its arrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world_fixture.h"
#include "platform/widgets.h"

namespace brak::test {
namespace {

// Counts clicks on its button, and whether the screen saw Enter go down.
class Clicks : public BehaviourOf<Clicks> {
 public:
  int clicks = 0;
  bool OnPointerClick(const PointerEvent&) override { return ++clicks, false; }
};

class EnterSeen : public BehaviourOf<EnterSeen> {
 public:
  int seen = 0;
  void OnFrame() override { seen += world().input().getKeyDown(Key::Enter) ? 1 : 0; }
};

class FocusTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    saved_ = Canvas::screenSize();
    Canvas::screenSize() = {1280, 720};
    canvas_ = &world().create("Canvas");
    canvas_->add<Canvas>();
    enter_ = &world().create("Screen").add<EnterSeen>();
  }
  void TearDown() override { Canvas::screenSize() = saved_; }

  Button& button(GameObject& parent, const std::string& name, Vec2 centre, Vec2 size = {160, 60}) {
    GameObject& o = world().create(name, &parent);
    Image& i = o.add<Image>();
    i.anchorMin = i.anchorMax = {0, 0};
    i.anchoredPosition = centre;
    i.sizeDelta = size;
    i.raycastTarget = true;
    o.add<Clicks>();
    return o.add<Button>();
  }
  GameObject& panel(const std::string& name) {
    GameObject& o = world().create(name, canvas_);
    Image& i = o.add<Image>();
    i.fill();
    i.raycastTarget = true;
    return o;
  }
  void key(Key k) {
    world().input().queueKey(k, true);
    frames(1);
    world().input().queueKey(k, false);
    frames(1);
  }
  std::string focused() {
    const Button* b = world().service<Focus>()->shownOn();
    return b ? b->gameObject().name() : "";
  }
  int clicks(const std::string& name) { return world().find(name)->get<Clicks>()->clicks; }

  // A grid of three rows: a wide button on top, three in the middle row, two at the bottom.
  void grid() {
    button(*canvas_, "Top", {640, 600}, {600, 80});
    button(*canvas_, "MidLeft", {300, 360});
    button(*canvas_, "MidCentre", {640, 360}).focusDefault = true;
    button(*canvas_, "MidRight", {980, 360});
    button(*canvas_, "BottomLeft", {300, 100});
    button(*canvas_, "BottomRight", {980, 100});
  }

  GameObject* canvas_ = nullptr;
  EnterSeen* enter_ = nullptr;
  Vec2 saved_;
};

TEST_F(FocusTest, TheFirstArrowShowsTheFocusOnTheDefaultButtonAndTheNextMoveItToTheNearestThatWay) {
  grid();
  frames(1);
  EXPECT_EQ(focused(), "") << "no focus before a key";
  key(Key::Down);
  EXPECT_EQ(focused(), "MidCentre") << "the first press shows it, on the default button";
  struct Step {
    Key key;
    const char* to;
  };
  const Step walk[] = {{Key::Left, "MidLeft"},    {Key::Left, "MidLeft"},      {Key::Up, "Top"},
                       {Key::Down, "MidCentre"},  {Key::Right, "MidRight"},    {Key::Down, "BottomRight"},
                       {Key::Left, "BottomLeft"}, {Key::Up, "MidLeft"},        {Key::PadRight, "MidCentre"},
                       {Key::Down, "BottomLeft"}, {Key::Right, "BottomRight"}, {Key::Up, "MidRight"}};
  for (const Step& s : walk) {
    key(s.key);
    EXPECT_EQ(focused(), s.to) << "after key " << static_cast<int>(s.key);
  }
}

TEST_F(FocusTest, EnterPressesTheFocusedButtonAsAClickAndTheScreenDoesNotSeeIt) {
  grid();
  frames(1);
  key(Key::Enter);
  EXPECT_EQ(enter_->seen, 1) << "with no focus shown Enter is the screen's";
  EXPECT_EQ(clicks("MidCentre"), 0);
  key(Key::Up);
  key(Key::Up);
  ASSERT_EQ(focused(), "Top");
  key(Key::Enter);
  EXPECT_EQ(clicks("Top"), 1);
  EXPECT_EQ(enter_->seen, 1) << "the focus took that Enter";
  key(Key::Space);
  EXPECT_EQ(clicks("Top"), 2) << "Space confirms too";
}

TEST_F(FocusTest, APanelInFrontTakesTheFocusAndGivesItBackWhenItCloses) {
  grid();
  GameObject& dialog = panel("dialog");
  button(dialog, "Yes", {500, 360}).focusDefault = true;
  button(dialog, "No", {780, 360});
  dialog.setActive(false);
  frames(1);
  key(Key::Down);
  key(Key::Right);
  ASSERT_EQ(focused(), "MidRight");
  dialog.setActive(true);
  frames(1);
  EXPECT_EQ(focused(), "Yes") << "the panel takes the focus, on its default";
  key(Key::Left);
  EXPECT_EQ(focused(), "Yes") << "nothing under the panel can have it";
  key(Key::Right);
  EXPECT_EQ(focused(), "No");
  dialog.setActive(false);
  frames(1);
  EXPECT_EQ(focused(), "MidRight") << "its closing gives it back";
}

TEST_F(FocusTest, AMouseHidesTheFocusUntilTheNextArrowWhichShowsItWhereItWas) {
  grid();
  frames(1);
  key(Key::Down);
  key(Key::Left);
  ASSERT_EQ(focused(), "MidLeft");
  world().input().queuePointer({PointerAction::Kind::Click, {5, 5}, 0, {}});
  frames(1);
  EXPECT_EQ(focused(), "");
  key(Key::Enter);
  EXPECT_EQ(clicks("MidLeft"), 0) << "a hidden focus presses nothing";
  EXPECT_EQ(enter_->seen, 1);
  key(Key::Right);
  EXPECT_EQ(focused(), "MidLeft") << "the press shows it again and does not move it";
}

TEST_F(FocusTest, WhileASteeringHalfCanBePressedTheArrowsSteerAndTheFocusStaysAway) {
  grid();
  GameObject& half = world().create("LeftButton", canvas_);
  Image& i = half.add<Image>();
  i.anchorMin = {0, 0};
  i.anchorMax = {0.5f, 1};
  i.sizeDelta = {0, 0};
  i.raycastTarget = true;
  half.add<Button>().holdsArrows = true;
  frames(1);
  key(Key::Left);
  EXPECT_EQ(focused(), "");
  key(Key::Enter);
  EXPECT_EQ(enter_->seen, 1);
  // A panel over the whole screen (the finish panel) covers the half: the focus comes up there.
  GameObject& finish = panel("finishPanel");
  button(finish, "Restart", {640, 200}).focusDefault = true;
  frames(1);
  key(Key::Left);
  EXPECT_EQ(focused(), "Restart");
}

TEST_F(FocusTest, AHeldFocusLetsTheScreenHaveTheKeys) {
  grid();
  frames(1);
  key(Key::Down);
  world().service<Focus>()->hold(true);
  key(Key::Left);
  EXPECT_EQ(focused(), "MidCentre");
  key(Key::Enter);
  EXPECT_EQ(clicks("MidCentre"), 0);
  EXPECT_EQ(enter_->seen, 1);
  world().service<Focus>()->hold(false);
  key(Key::Left);
  EXPECT_EQ(focused(), "MidLeft");
}

TEST_F(FocusTest, TheCarButtonStepsThroughItsArrowsAndKeepsItsPlaceWhileHidden) {
  Button& left = button(*canvas_, "leftButton", {90, 390}, {110, 110});
  Button& right = button(*canvas_, "rightButton", {1190, 390}, {110, 110});
  Button& play = button(*canvas_, "playButton", {640, 195}, {300, 90});
  Button& video = button(*canvas_, "adsPurchaseButton", {640, 195}, {360, 100});
  for (Button* b : {&play, &video}) {
    b->focusDefault = true;
    b->leftStep = &left;
    b->rightStep = &right;
  }
  video.gameObject().setActive(false);
  frames(1);
  key(Key::Right);
  ASSERT_EQ(focused(), "playButton");
  key(Key::Right);
  EXPECT_EQ(clicks("rightButton"), 1) << "Right presses the arrow";
  EXPECT_EQ(focused(), "playButton");
  play.gameObject().setActive(false);  // between two cars
  frames(1);
  key(Key::Left);
  EXPECT_EQ(clicks("leftButton"), 1) << "the hidden button's place still steps";
  video.gameObject().setActive(true);  // a video car came
  frames(1);
  EXPECT_EQ(focused(), "adsPurchaseButton");
  key(Key::Up);
  EXPECT_EQ(focused(), "leftButton") << "up and down move the focus off the car";
}

}  // namespace
}  // namespace brak::test
