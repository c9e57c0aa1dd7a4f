// The frame of reference: left-hand rotations, z-x-y Euler order, parenting.
#include <gtest/gtest.h>

#include "platform/math.h"
#include "platform/object.h"

namespace brak {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Rotation, PositiveAnglesTurnByTheLeftHandRule) {
  struct Case {
    Vec3 axis;
    Vec3 from, to;
  } cases[] = {
      {Vec3::up(), Vec3::forward(), Vec3::right()},       // about +y, +z turns toward +x
      {Vec3::right(), Vec3::up(), Vec3::forward()},       // about +x, +y turns toward +z
      {Vec3::forward(), Vec3::right(), Vec3::up()},       // about +z, +x turns toward +y
  };
  for (const auto& c : cases) expectNear(Quat::angleAxis(90, c.axis) * c.from, c.to);
}

TEST(Rotation, EulerAnglesApplyZThenXThenYAndReadBackInZeroTo360) {
  const Quat q = Quat::euler(-90, 0, 180);
  const Quat byHand = Quat::angleAxis(0, Vec3::up()) * Quat::angleAxis(-90, Vec3::right()) *
                      Quat::angleAxis(180, Vec3::forward());
  expectNear(q * Vec3{1, 2, 3}, byHand * Vec3{1, 2, 3});
  const Vec3 cases[] = {{10, 20, 30}, {-30, 200, 45}, {0, -0.2f, 0}, {80, 10, 5}};
  for (Vec3 e : cases) {
    const Vec3 back = Quat::euler(e).eulerAngles();
    for (float v : {back.x, back.y, back.z}) {
      EXPECT_GE(v, 0);
      EXPECT_LT(v, 360);
    }
    expectNear(Quat::euler(back) * Vec3{1, 2, 3}, Quat::euler(e) * Vec3{1, 2, 3});
  }
}

TEST(Transform, ParentingKeepsTheWorldPlaceOrTheLocalValues) {
  GameObject root("root");
  GameObject& a = root.createChild("a");
  GameObject& b = root.createChild("b");
  a.transform().setLocalPosition({0, 0, 10});
  a.transform().setLocalRotation(Quat::euler(0, 90, 0));
  a.transform().setLocalScale({2, 2, 2});
  GameObject& c = b.createChild("c");
  c.transform().setLocalPosition({1, 0, 0});

  // Under a: local (1,0,0) scaled by 2 and turned 90 about y lands at (0,0,-2) from a.
  c.transform().setParent(&a.transform(), false);
  EXPECT_EQ(c.transform().localPosition(), (Vec3{1, 0, 0}));
  expectNear(c.transform().position(), {0, 0, 8});
  EXPECT_EQ(a.child("c"), &c);
  EXPECT_EQ(b.child("c"), nullptr);

  c.transform().setParent(&b.transform(), true);
  expectNear(c.transform().position(), {0, 0, 8});
  expectNear(c.transform().localPosition(), {0, 0, 8});
  EXPECT_EQ(root.find("b/c"), &c);
  EXPECT_EQ(root.find("a/c"), nullptr);
}

}  // namespace
}  // namespace brak
