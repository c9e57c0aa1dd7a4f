// The texture shimmer, the shared water manager, the flashing arrows and the lane mover.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/world_fixture.h"
#include "platform/input.h"
#include "ui/decor_behaviours.h"

namespace brak::test {
namespace {

// Runs small scenes frame by frame and checks what the decorative behaviours leave behind: a
// texture offset, a material colour or a position. The fixture builds two-material surfaces and
// reads the y offset of the first material only. Some tests add the behaviour straight to the
// world, while others register a scene and load it, then let frames pass before taking a baseline.
// Expected values come from rate times elapsed time, with tolerances for whole-frame rounding.
class Decor : public WorldTest {
 protected:
  Visual& surface(const char* name) {
    GameObject& o = world().create(name);
    Visual& v = o.add<Visual>();
    v.materials = {Material{}, Material{Color{1, 0, 0, 1}, {}}};
    return v;
  }
  static float offsetY(const Visual& v) { return v.materials.front().mainTextureOffset.y; }
};

TEST_F(Decor, AShimmerOffWaterStepsOncePerDelayAndStaysWithinAFramesStep) {
  Visual& v = surface("marking");
  MoveUVS& m = v.gameObject().add<MoveUVS>();
  m.Rend = &v;
  constexpr float dt = 1.0f / 60;
  int changes = 0;
  float last = offsetY(v);
  for (int f = 0; f < 120; ++f) {
    frames(1, dt);
    if (offsetY(v) != last) ++changes;
    last = offsetY(v);
    EXPECT_GE(offsetY(v), -1e-6f);
    EXPECT_LE(offsetY(v), dt + 1e-6f);  // one frame's worth of (0, 1) at most
  }
  // Two seconds at one change per 0.1 s (a frame or so more each time).
  EXPECT_GE(changes, 17);
  EXPECT_LE(changes, 20);
}

TEST_F(Decor, WaterScrollsASixthOfItsOffsetASecond) {
  Visual& v = surface("sea");
  MoveUVS& m = v.gameObject().add<MoveUVS>();
  m.Rend = &v;
  m._isWater = true;
  frames(60);
  EXPECT_NEAR(offsetY(v), 1.0f / 6, 1e-4);
}

TEST_F(Decor, TheSharedWaterScrollsOnlyWhileItsObjectIsActive) {
  scenes.add("Sea", [](World& w) {
    w.create("WaterUVManager").add<WaterUVManager>();
    for (const char* name : {"water", "marking"}) {
      GameObject& o = w.create(name);
      Visual& v = o.add<Visual>();
      v.materials = {Material{}};
      WaterUV& uv = o.add<WaterUV>();
      uv.rend = &v;
      uv.isWater = std::string(name) == "water";
    }
  });
  world().loadScene("Sea");
  frames(2);
  GameObject* water = world().find("water");
  ASSERT_NE(water, nullptr);
  const Visual& v = *water->get<Visual>();
  // Taken after the start frames, so the difference below covers exactly 60 running frames.
  const float a = offsetY(v);
  frames(60);
  const float b = offsetY(v);
  EXPECT_NEAR(b - a, 1.0f / 6, 1e-3);
  water->setActive(false);
  frames(60);
  // Exact equality: an inactive object must not drift at all.
  EXPECT_EQ(offsetY(v), b);
  water->setActive(true);
  frames(6);
  EXPECT_GT(offsetY(v), b);
  // The other entry alternates: a step forward, then back.
  const Visual& marking = *world().find("marking")->get<Visual>();
  // By now 128 frames have run; steady scrolling at a sixth a second would have reached about
  // 0.36, far outside this bound.
  EXPECT_LE(std::fabs(offsetY(marking)), 1.0f / 60 + 1e-6f);
}

TEST_F(Decor, ArrowsSwapTheirFirstTwoMaterialsEvery0Point3Second) {
  scenes.add("Arrows", [](World& w) {
    GameObject& o = w.create("arrow");
    Visual& v = o.add<Visual>();
    v.materials = {Material{Color{1, 1, 0, 1}, {}}, Material{Color{1, 1, 1, 1}, {}}};
    o.add<ArrowMaterialChanger>();
  });
  world().loadScene("Arrows");
  frames(1);
  const Visual& v = *world().find("arrow")->get<Visual>();
  int swaps = 0;
  Color first = v.materials[0].color;
  for (int f = 0; f < 180; ++f) {  // three seconds
    frames(1);
    // The two colours differ, so a swap shows in slot 0.
    if (!(v.materials[0].color == first)) ++swaps;
    first = v.materials[0].color;
  }
  // 3 s / 0.3 s = 10 swaps, give or take one for frame rounding.
  EXPECT_GE(swaps, 9);
  EXPECT_LE(swaps, 11);
}

TEST_F(Decor, TheLaneMoverStepsItsTargetByTheSpacingAndMovesAtItsSpeed) {
  scenes.add("Lane", [](World& w) { w.create("mover").add<Move>(); });
  world().loadScene("Lane");
  frames(2);
  GameObject* o = world().find("mover");
  world().input().queueKey(Key::A, true);
  frames(1);
  // Released after one frame, so the target moves by a single step.
  world().input().queueKey(Key::A, false);
  EXPECT_FLOAT_EQ(o->get<Move>()->pos.x, 1);
  frames(30);  // half a second at 1.5 a second: 0.75 of the way
  // 31 frames of 0.025 make 0.775; the tolerance covers one frame more or less.
  EXPECT_NEAR(o->transform().position().x, 0.75f + 1.5f / 60, 0.03f);
  frames(60);
  // Another 60 frames could cover 1.5, so an exact 1 shows that it stops at the target.
  EXPECT_FLOAT_EQ(o->transform().position().x, 1);
}

}  // namespace
}  // namespace brak::test
