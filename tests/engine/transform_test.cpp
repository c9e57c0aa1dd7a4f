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
      {Vec3::up(), Vec3::forward(), Vec3::right()},  // about +y, +z turns toward +x
      {Vec3::right(), Vec3::up(), Vec3::forward()},  // about +x, +y turns toward +z
      {Vec3::forward(), Vec3::right(), Vec3::up()},  // about +z, +x turns toward +y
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

// A child keeps the turned offset it had from its parent while the parent only moves: every
// read after a change must equal, bit for bit, what a tree built afresh with the same values
// gives, and a new parent with the same turn and scale must not reuse the old one's offset.
TEST(Transform, KeptOffsetsGiveTheSameBitsAsAFreshTree) {
  auto place = [](GameObject& parent, GameObject& child, Vec3 parentAt, Vec3 parentTurn, Vec3 childAt) {
    parent.transform().setLocalPosition(parentAt);
    parent.transform().setLocalEulerAngles(parentTurn);
    parent.transform().setLocalScale({1.5f, 0.5f, 3});
    child.transform().setLocalPosition(childAt);
    child.transform().setLocalEulerAngles({10, 20, 30});
  };
  auto expectSame = [](const Transform& a, const Transform& b) {
    EXPECT_EQ(a.position(), b.position());
    EXPECT_EQ(a.rotation(), b.rotation());
    EXPECT_EQ(a.lossyScale(), b.lossyScale());
  };
  GameObject root("root");
  GameObject& p = root.createChild("p");
  GameObject& c = p.createChild("c");
  const struct {
    Vec3 parentAt, parentTurn, childAt;
  } steps[] = {
      {{1, 2, 3}, {0, 33, 0}, {0.3f, -7, 11}},
      {{1.1f, 2, 3.7f}, {0, 33, 0}, {0.3f, -7, 11}},  // the parent only moved
      {{-4, 2, 9}, {0, 33, 0}, {0.3f, -7, 11}},
      {{-4, 2, 9}, {5, 33, 0}, {0.3f, -7, 11}},  // turned
      {{-4, 2, 9}, {5, 33, 0}, {2, 1, 0}},       // the child moved
      {{0.1f, 0.2f, 0.3f}, {5, 33, 0}, {2, 1, 0}},
  };
  for (const auto& s : steps) {
    place(p, c, s.parentAt, s.parentTurn, s.childAt);
    GameObject freshRoot("fresh");
    GameObject& fp = freshRoot.createChild("p");
    GameObject& fc = fp.createChild("c");
    place(fp, fc, s.parentAt, s.parentTurn, s.childAt);
    expectSame(c.transform(), fc.transform());
  }
  // The same turn and scale elsewhere: the child goes with its new parent.
  GameObject& q = root.createChild("q");
  place(q, c, {50, 0, 0}, {5, 33, 0}, {2, 1, 0});
  c.transform().setParent(&q.transform(), false);
  EXPECT_EQ(c.transform().position(), q.transform().transformPoint({2, 1, 0}));
}

// World values are kept between reads: every change to an ancestor's local values, in any form,
// must reach the grandchild's next read, as if it were worked out afresh.
TEST(Transform, AGrandchildReadsEveryChangeOfItsAncestorsAfterACachedRead) {
  GameObject root("root");
  GameObject& mid = root.createChild("mid");
  GameObject& leaf = mid.createChild("leaf");
  mid.transform().setLocalPosition({0, 0, 2});
  leaf.transform().setLocalPosition({1, 0, 0});
  struct Case {
    const char* change;
    void (*apply)(GameObject& root, GameObject& mid);
    Vec3 leafAt;
  } cases[] = {
      {"root moved",
       [](GameObject& r, GameObject&) {
         r.transform().setLocalPosition({0, 5, 0});
       },
       {1, 5, 2}},
      {"root turned",
       [](GameObject& r, GameObject&) {
         r.transform().setLocalEulerAngles({0, 90, 0});
       },
       {2, 5, -1}},
      {"root scaled",
       [](GameObject& r, GameObject&) {
         r.transform().setLocalScale({2, 2, 2});
       },
       {4, 5, -2}},
      {"mid placed in world",
       [](GameObject&, GameObject& m) {
         m.transform().setPosition({0, 0, 0});
       },
       {0, 0, -2}},
      {"mid turned about itself",
       [](GameObject&, GameObject& m) {
         m.transform().rotate({0, -90, 0});
       },
       {2, 0, 0}},
      {"root turned back",
       [](GameObject& r, GameObject&) { r.transform().setRotation(Quat::identity()); },
       {0, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    (void)leaf.transform().position();  // read, so that the value is kept
    c.apply(root, mid);
    expectNear(leaf.transform().position(), c.leafAt);
  }
}

}  // namespace
}  // namespace brak
