// Box volumes, contact starts, rigid bodies, the hinge joint and ray casts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics_world.h"
#include "platform/physics.h"
#include "support/allocation_counter.h"
#include "world_fixture.h"

namespace brak::test {
namespace {

using ::testing::ElementsAre;

// Writes "<label>.trigger:<tag>" and "<label>.solid:<tag>" to the journal.
class ContactLog : public BehaviourOf<ContactLog> {
 public:
  explicit ContactLog(std::string l = "c") : label(std::move(l)) {}
  std::string label;
  TriggerContact lastTrigger;
  SolidContact lastSolid;
  void OnTriggerContact(const TriggerContact& c) override {
    lastTrigger = c;
    journal().push_back(label + ".trigger:" + std::string(c.tag));
  }
  void OnSolidContact(const SolidContact& c) override {
    lastSolid = c;
    journal().push_back(label + ".solid:" + std::string(c.tag));
  }
};

class PhysicsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    scenes.add("Empty", [](World&) {});
    world().loadSceneNow("Empty");
  }
  // An object with a box volume at `pos`.
  GameObject& box(const std::string& name, Vec3 pos, bool trigger, Vec3 size = Vec3::one(),
                  const std::string& tag = "Untagged") {
    GameObject& o = world().create(name);
    o.setTag(tag);
    o.transform().setPosition(pos);
    auto& v = o.add<BoxVolume>();
    v.size = size;
    v.isTrigger = trigger;
    return o;
  }
  // A kinematic body with a volume and a contact log, like the car.
  GameObject& mover(Vec3 pos) {
    GameObject& o = box("mover", pos, false, {2, 1, 4});
    o.add<RigidBody>().isKinematic = true;
    o.add<ContactLog>("mover");
    return o;
  }
  void steps(int n) { frames(n, Time::fixedDeltaTime); }
};

TEST_F(PhysicsTest, AVolumeThatStaysInsideAnotherIsReportedOnce) {
  GameObject& car = mover({0, 0, 0});
  box("coin", {0, 0, 0.5f}, true, Vec3::one(), "Coin");
  steps(200);
  EXPECT_THAT(journal(), ElementsAre("mover.trigger:Coin"));

  // Parting and meeting again is a new contact.
  car.transform().setPosition({10, 0, 0});
  steps(3);
  car.transform().setPosition({0, 0, 0});
  steps(3);
  EXPECT_THAT(journal(), ElementsAre("mover.trigger:Coin", "mover.trigger:Coin"));
}

// The world boxes are kept between steps while nothing they are made of changes: each change
// that brings a still volume onto the car must give its contact at the next step.
TEST_F(PhysicsTest, AStillVolumeMeetsTheCarWhenItsSizeCentreScaleOrParentChanges) {
  const struct {
    const char* what;
    void (*change)(GameObject& coin);
  } cases[] = {
      {"grown",
       [](GameObject& c) {
         c.get<BoxVolume>()->size = {1, 1, 12};
       }},
      {"centre moved",
       [](GameObject& c) {
         c.get<BoxVolume>()->center = {0, 0, -5.5f};
       }},
      {"parent moved",
       [](GameObject& c) {
         c.parent()->transform().setPosition({0, 0, -5.5f});
       }},
      {"scaled",
       [](GameObject& c) {
         c.transform().setLocalScale({1, 1, 12});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    journal().clear();
    GameObject& car = mover({0, 0, 0});
    GameObject& holder = world().create("holder");
    GameObject& coin = holder.createChild("coin");
    coin.setTag("Coin");
    coin.transform().setLocalPosition({0, 0, 6});
    coin.add<BoxVolume>().isTrigger = true;
    steps(3);
    EXPECT_TRUE(journal().empty());
    c.change(coin);
    steps(1);
    EXPECT_THAT(journal(), ElementsAre("mover.trigger:Coin"));
    car.destroy();
    holder.destroy();
    steps(1);
  }
}

// The one-read world box is the three separate readings, to the bit, on a turned, scaled,
// mirrored volume under a turned, scaled parent.
TEST_F(PhysicsTest, TheWorldBoxIsTheCentreExtentsAndTurnToTheBit) {
  GameObject& holder = world().create("holder");
  holder.transform().setPosition({3.3f, -1.7f, 12.9f});
  holder.transform().setRotation(Quat::euler({10, 37, -5}));
  holder.transform().setLocalScale({1.5f, 0.7f, 2.25f});
  GameObject& o = box("turned", {0.4f, 1.1f, -2.3f}, false, {1.3f, 0.6f, 2.7f});
  o.transform().setParent(&holder.transform());
  o.transform().setRotation(Quat::euler({0, -71, 3}));
  o.transform().setLocalScale({-1, 1.2f, 0.9f});
  auto& v = *o.get<BoxVolume>();
  v.center = {0.25f, -0.5f, 1.75f};
  const BoxVolume::WorldBox b = v.worldBox();
  EXPECT_EQ(b.center, v.worldCenter());
  EXPECT_EQ(b.halfExtents, v.worldHalfExtents());
  EXPECT_EQ(b.rotation, v.worldRotation());
}

TEST_F(PhysicsTest, TriggerContactGivesTheOtherTagObjectAndPositionToBothSides) {
  mover({0, 0, 0});
  GameObject& coin = box("coin", {0.5f, 0.25f, 1.5f}, true, Vec3::one(), "Coin");
  auto& coinLog = coin.add<ContactLog>("coin");
  steps(1);
  auto* log = world().find("mover")->get<ContactLog>();
  EXPECT_EQ(log->lastTrigger.object, &coin);
  EXPECT_EQ(log->lastTrigger.tag, "Coin");
  EXPECT_FLOAT_EQ(log->lastTrigger.position.x, 0.5f);
  EXPECT_FLOAT_EQ(log->lastTrigger.position.z, 1.5f);
  EXPECT_EQ(coinLog.lastTrigger.object, world().find("mover"));
  EXPECT_EQ(coinLog.lastTrigger.tag, "Untagged");
}

TEST_F(PhysicsTest, SolidContactGivesTheStruckObjectItsBodyAndItsHolder) {
  mover({0, 0, 0});
  GameObject& holder = world().create("ballHolder");
  GameObject& ball = holder.createChild("ball");
  ball.setTag("Ball");
  ball.transform().setPosition({0, 0, 2.2f});
  ball.add<BoxVolume>();
  auto& body = ball.add<RigidBody>();
  steps(1);
  auto* log = world().find("mover")->get<ContactLog>();
  ASSERT_THAT(journal(), ElementsAre("mover.solid:Ball"));
  EXPECT_EQ(log->lastSolid.object, &ball);
  EXPECT_EQ(log->lastSolid.body, &body);
  EXPECT_EQ(log->lastSolid.holder, &holder);
}

TEST_F(PhysicsTest, OnlyShownEnabledVolumesTakePartAndStaticPairsMeetNothing) {
  mover({0, 0, 0});
  GameObject& hidden = box("hidden", {0, 0, 0}, true, Vec3::one(), "Coin");
  hidden.setActive(false);
  GameObject& off = box("off", {0, 0, 0}, true, Vec3::one(), "Shield");
  off.get<BoxVolume>()->setEnabled(false);
  // Two static volumes overlapping each other: no body, no contact.
  box("a", {20, 0, 0}, true).add<ContactLog>("a");
  box("b", {20, 0, 0}, false);
  steps(5);
  EXPECT_TRUE(journal().empty());
  hidden.setActive(true);
  steps(1);
  EXPECT_THAT(journal(), ElementsAre("mover.trigger:Coin"));
}

TEST_F(PhysicsTest, PartsOfOneBodyNeverMeetAndTwoBodiesMeetOnce) {
  GameObject& car = mover({0, 0, 0});
  GameObject& part = car.createChild("part");  // carried by the car's body
  part.add<BoxVolume>().isTrigger = true;
  part.setTag("Part");
  GameObject& other = box("other", {0, 0, 1}, true, Vec3::one(), "Other");
  other.add<RigidBody>();
  other.add<ContactLog>("other");
  steps(3);
  // The car hears the other body once, through its own volume and through its part (each a
  // volume of its body); the other body hears both of them.
  EXPECT_THAT(journal(), ElementsAre("mover.trigger:Other", "other.trigger:Untagged", "mover.trigger:Other",
                                     "other.trigger:Part"));
}

TEST_F(PhysicsTest, ABehaviourDisabledByAContactHearsNoMoreInThatStep) {
  struct Crasher : BehaviourOf<Crasher> {
    int heard = 0;
    void OnTriggerContact(const TriggerContact&) override {
      ++heard;
      setEnabled(false);
    }
  };
  GameObject& car = box("car", {0, 0, 0}, false, {2, 1, 4});
  car.add<RigidBody>().isKinematic = true;
  auto& c = car.add<Crasher>();
  box("o1", {0, 0, 1}, true, Vec3::one(), "Obstacle");
  box("o2", {0, 0, -1}, true, Vec3::one(), "Coin");
  steps(1);
  EXPECT_EQ(c.heard, 1);
}

TEST_F(PhysicsTest, OrientedBoxesAreTestedByTheirTurnedShape) {
  // A thin long box turned by 45 degrees; a second one whose bounding box overlaps the first's
  // but that lies beside it along its normal.
  GameObject& o = box("long", {0, 0, 0}, true, {10, 1, 0.2f});
  o.transform().setRotation(Quat::angleAxis(45, Vec3::up()));
  const PhysicsWorld::Box a = PhysicsWorld::worldBox(*o.get<BoxVolume>());
  PhysicsWorld::Box b = a;
  b.center = a.center + a.axis[2] * 1.0f;
  EXPECT_FALSE(PhysicsWorld::overlap(a, b));
  b.center = a.center + a.axis[0] * 4.0f;
  EXPECT_TRUE(PhysicsWorld::overlap(a, b));
  // Bounding boxes alone would have called the first pair overlapping.
  b.center = a.center + a.axis[2] * 1.0f;
  EXPECT_TRUE(a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.z <= b.max.z && b.min.z <= a.max.z);
}

TEST_F(PhysicsTest, RigidBodiesMoveByTheirVelocityEachStepUnlessKinematic) {
  GameObject& ball = world().create("ball");
  auto& body = ball.add<RigidBody>();
  body.velocity = {0, 0, -70};
  GameObject& still = world().create("still");
  auto& k = still.add<RigidBody>();
  k.isKinematic = true;
  k.velocity = {1, 0, 0};
  steps(10);
  EXPECT_NEAR(ball.transform().position().z, -70 * 0.2f, 1e-3);
  EXPECT_EQ(still.transform().position().x, 0);
}

TEST_F(PhysicsTest, AHingedPartFollowsItsBody) {
  GameObject& base = world().create("base");
  auto& body = base.add<RigidBody>();
  GameObject& part = world().create("part");
  part.transform().setPosition({0, -1, 0});
  auto& hinge = part.add<HingeJoint>();
  hinge.connect(&body);
  body.velocity = {5, 0, 0};
  steps(10);
  EXPECT_NEAR(part.transform().position().x, 1.0f, 1e-4);
  EXPECT_NEAR(part.transform().position().y, -1.0f, 1e-4);
}

TEST_F(PhysicsTest, RayCastsReturnTheFirstHitItsDistanceAndWhetherItIsATrigger) {
  Physics* physics = world().service<Physics>();
  ASSERT_NE(physics, nullptr);
  box("near", {0, 0, 5}, true, Vec3::one(), "Wall Tap");
  box("far", {0, 0, 9}, false);
  box("inside", {0, 0, 0}, false, {3, 3, 3});  // holds the origin: not hit
  struct Case {
    Vec3 dir;
    float max;
    bool hit;
    float distance;
    bool trigger;
  } cases[] = {
      {{0, 0, 1}, Physics::kInfinity, true, 4.5f, true},
      {{0, 0, 3}, Physics::kInfinity, true, 4.5f, true},  // any length
      {{0, 0, 1}, 4.0f, false, 0, false},
      {{0, 0, -1}, Physics::kInfinity, false, 0, false},
      {{0, 0, 0}, Physics::kInfinity, false, 0, false},
  };
  for (const Case& c : cases) {
    RayHit hit;
    EXPECT_EQ(physics->raycast({0, 0, 0}, c.dir, hit, c.max), c.hit) << c.dir.z;
    if (!c.hit) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-5);
    EXPECT_EQ(hit.isTrigger, c.trigger);
    EXPECT_EQ(hit.object, world().find("near"));
  }
  world().find("near")->setActive(false);
  RayHit hit;
  ASSERT_TRUE(physics->raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 8.5f, 1e-5);
  EXPECT_FALSE(hit.isTrigger);
}

TEST_F(PhysicsTest, StepsAllocateNothingOnceTheSceneRuns) {
  struct Counter : BehaviourOf<Counter> {
    int heard = 0;
    void OnTriggerContact(const TriggerContact&) override { ++heard; }
  };
  GameObject& car = box("car", {0, 0, 0}, false, {2, 1, 4});
  car.add<RigidBody>().isKinematic = true;
  auto& counter = car.add<Counter>();
  for (int i = 0; i < 40; ++i) box("coin" + std::to_string(i), {0, 0, 3.0f * i}, true, Vec3::one(), "Coin");
  steps(5);  // the first steps size the buffers
  const long before = threadAllocations();
  for (int i = 0; i < 200; ++i) {
    car.transform().setPosition({0, 0, 0.6f * i});  // meets and leaves coin after coin
    world().physics().step(Time::fixedDeltaTime);
    RayHit hit;
    world().physics().raycast({0, 5, 0}, {0, 0, 1}, hit);
  }
  EXPECT_EQ(threadAllocations() - before, 0);
  EXPECT_GE(counter.heard, 30);  // the contacts did happen
}

// Volumes spread along the road, some of them moving through the others: the contacts heard
// are exactly those that testing every pair, in order, finds. Many carried volumes are swept
// along the road; a few are tested against every other volume.
struct VolumeLayout {
  const char* name;
  int count;        // volumes
  int movingEvery;  // one in this many is carried by a moving body
  float spread;     // metres either side of the origin along z
  std::size_t minContacts;
};

class PhysicsLayoutTest : public PhysicsTest, public ::testing::WithParamInterface<VolumeLayout> {};

TEST_P(PhysicsLayoutTest, GivesTheContactsThatTestingEveryPairGives) {
  const VolumeLayout& layout = GetParam();
  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<GameObject*> all;
  for (int k = 0; k < layout.count; ++k) {
    const bool moving = k % layout.movingEvery == 0;
    const std::string name = "b" + std::to_string(k);
    GameObject& o = box(name, {uniform(-10, 10), uniform(-1, 1), uniform(-layout.spread, layout.spread)},
                        k % 4 != 0, {uniform(0.5f, 4), uniform(0.5f, 2), uniform(0.5f, 12)}, name);
    o.transform().setRotation(Quat::euler({0, uniform(-40, 40), 0}));
    if (moving) o.add<RigidBody>().velocity = {uniform(-2, 2), 0, uniform(-400, 400)};
    o.add<ContactLog>(name);
    all.push_back(&o);
  }
  // Every pair tested, as the physics rules state them, after each step's moves.
  std::vector<std::pair<std::size_t, std::size_t>> before;
  std::vector<std::string> expected;
  for (int step = 0; step < 120; ++step) {
    steps(1);
    std::vector<std::pair<std::size_t, std::size_t>> now;
    for (std::size_t i = 0; i < all.size(); ++i) {
      RigidBody* bi = all[i]->get<RigidBody>();
      if (!bi) continue;
      const auto boxI = PhysicsWorld::worldBox(*all[i]->get<BoxVolume>());
      for (std::size_t j = 0; j < all.size(); ++j) {
        RigidBody* bj = all[j]->get<RigidBody>();
        if (j == i || (bj && j < i)) continue;
        if (!PhysicsWorld::overlap(boxI, PhysicsWorld::worldBox(*all[j]->get<BoxVolume>()))) continue;
        now.emplace_back(i, j);
        if (std::find(before.begin(), before.end(), std::pair{i, j}) != before.end()) continue;
        const bool trigger = all[i]->get<BoxVolume>()->isTrigger || all[j]->get<BoxVolume>()->isTrigger;
        const std::string kind = trigger ? ".trigger:" : ".solid:";
        expected.push_back(all[i]->name() + kind + all[j]->name());
        expected.push_back(all[j]->name() + kind + all[i]->name());
      }
    }
    before = std::move(now);
  }
  EXPECT_GT(expected.size(), layout.minContacts);  // the layout does bring volumes together
  EXPECT_EQ(journal(), expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PhysicsLayoutTest,
                         ::testing::Values(VolumeLayout{"ManyFarApart", 300, 15, 1500, 40},
                                           VolumeLayout{"FewCarried", 80, 20, 100, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brak::test
