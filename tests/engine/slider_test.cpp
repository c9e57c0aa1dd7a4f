// The slider widget through the world's pointer routing: a press puts the value under the
// pointer, a drag follows it and is committed once when the pointer lets go, steps move it by the
// step size within the range, and a slider that cannot be used keeps its value.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"
#include "platform/widgets.h"
#include "world_fixture.h"

namespace brak::test {
namespace {

class SliderTest : public WorldTest {
 protected:
  // A 400-pixel track from x 100 to 500 on the canvas, 60 high about y 300, with a fill and a handle.
  Slider& make() {
    GameObject& canvas = world().create("Canvas");
    canvas.add<Canvas>();
    GameObject& o = world().create("volume", &canvas);
    Image& hit = o.add<Image>();
    hit.anchorMin = hit.anchorMax = {0, 0};
    hit.pivot = {0, 0};
    hit.anchoredPosition = {100, 270};
    hit.sizeDelta = {400, 60};
    hit.raycastTarget = true;
    fill = &world().create("fill", &o).add<Image>();
    handle = &world().create("handle", &o).add<Image>();
    handle->sizeDelta = {20, 40};
    Slider& s = o.add<Slider>();
    s.fillRect = fill;
    s.handleRect = handle;
    s.onValueChanged.subscribe([this](int v) { changed.push_back(v); });
    s.onValueCommitted.subscribe([this](int v) { committed.push_back(v); });
    s.setValue(100);
    return s;
  }
  void pointer(PointerAction::Kind kind, float x) {
    world().input().queuePointer({kind, {x, 300}, 0, {}});
    frames(1);
  }
  Image* fill = nullptr;
  Image* handle = nullptr;
  std::vector<int> changed, committed;
};

TEST_F(SliderTest, APressPutsTheValueUnderThePointerAndTheReleaseCommitsIt) {
  Slider& s = make();
  struct Case {
    float x;
    int value;
  };
  // Each end and the middle of the track; outside its ends a drag keeps to the range.
  for (const Case c : {Case{100, 0}, Case{300, 50}, Case{500, 100}, Case{212, 28}}) {
    changed.clear();
    committed.clear();
    pointer(PointerAction::Kind::Down, c.x);
    EXPECT_EQ(s.value(), c.value) << c.x;
    EXPECT_TRUE(committed.empty()) << "not before the pointer lets go";
    pointer(PointerAction::Kind::Up, c.x);
    const std::vector<int> once{c.value};
    EXPECT_EQ(committed, once) << c.x;
    // The fill reaches the value, the handle stands on it.
    EXPECT_NEAR(fill->screenRect().w, 400.0f * static_cast<float>(c.value) / 100, 0.01f) << c.x;
    EXPECT_NEAR(handle->screenRect().center().x, 100 + 4.0f * static_cast<float>(c.value), 0.01f) << c.x;
  }
}

TEST_F(SliderTest, ADragFollowsThePointerAndIsCommittedOnce) {
  Slider& s = make();
  pointer(PointerAction::Kind::Down, 300);
  for (float x : {340.0f, 380.0f, 700.0f, 20.0f}) pointer(PointerAction::Kind::Move, x);
  EXPECT_EQ(s.value(), 0);
  EXPECT_EQ(changed, (std::vector<int>{50, 60, 70, 100, 0}));
  EXPECT_TRUE(committed.empty());
  pointer(PointerAction::Kind::Up, 20);
  EXPECT_EQ(committed, std::vector<int>{0});
  // A press that leaves the value where it was commits nothing.
  pointer(PointerAction::Kind::Down, 100);
  pointer(PointerAction::Kind::Up, 100);
  EXPECT_EQ(committed, std::vector<int>{0});
}

TEST_F(SliderTest, StepsMoveByTheStepSizeWithinTheRange) {
  Slider& s = make();
  struct Case {
    int steps;
    int value;
    bool raised;
  };
  s.setValue(50);
  for (const Case c : {Case{1, 55, true}, Case{-3, 40, true}, Case{100, 100, true}, Case{1, 100, false},
                       Case{-1000000000, 0, true}, Case{-1, 0, false}, Case{0, 0, false}}) {
    changed.clear();
    committed.clear();
    s.step(c.steps);
    EXPECT_EQ(s.value(), c.value) << c.steps;
    EXPECT_EQ(changed.size(), c.raised ? 1u : 0u) << c.steps;
    EXPECT_EQ(committed.size(), c.raised ? 1u : 0u) << c.steps;
  }
}

TEST_F(SliderTest, ASliderThatCannotBeUsedKeepsItsValue) {
  Slider& s = make();
  s.interactable = false;
  pointer(PointerAction::Kind::Down, 100);
  pointer(PointerAction::Kind::Move, 300);
  pointer(PointerAction::Kind::Up, 300);
  s.step(-1);
  EXPECT_EQ(s.value(), 100);
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(committed.empty());
  // Nor through a group above it that turns input off.
  s.interactable = true;
  s.gameObject().parent()->add<WidgetGroup>().interactable = false;
  s.step(-1);
  EXPECT_EQ(s.value(), 100);
}

}  // namespace
}  // namespace brak::test
