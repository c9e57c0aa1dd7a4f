// The wheel animation steps of the controller and the three small part behaviours.
#include <gtest/gtest.h>

#include <cmath>

#include "car/car_parts.h"
#include "car_fixture.h"
#include "platform/physics.h"

namespace brak::test {
namespace {

TEST_F(CarTest, FrontWheelsSteerWithTheYawWithinTheirClampAndAllWheelsSpin) {
  load("City");
  gm->isGameStarted = true;
  // Steered pivots apart from the spun wheels, so that each step shows on its own.
  GameObject& pivot = car->createChild("pivot");
  touch().frontWheels = {&pivot};
  touch().MovePlayerLeft();
  const Quat rear0 = touch().wheels[2]->transform().localRotation();
  steps(3);
  // y = car yaw × -0.9 - 0.01 (the left correction) while within the clamp of 0.11...
  Quat front = pivot.transform().rotation();
  const Quat body = car->transform().rotation();
  EXPECT_NEAR(front.y / front.w, (body.y * -0.9f - 0.01f) / body.w, 1e-4);
  EXPECT_NEAR(front.z, 0, 1e-6);
  // ... and held at the clamp once the yaw is large.
  steps(30);
  front = pivot.transform().rotation();
  EXPECT_NEAR(front.y / front.w, -0.11f / car->transform().rotation().w, 1e-4);
  EXPECT_NE(touch().wheels[2]->transform().localRotation(), rear0);

  // Paused: neither steer nor spin.
  world().setTimeScale(0);
  const Quat rear1 = touch().wheels[2]->transform().localRotation();
  const Quat front1 = pivot.transform().localRotation();
  frames(5);
  EXPECT_EQ(touch().wheels[2]->transform().localRotation(), rear1);
  EXPECT_EQ(pivot.transform().localRotation(), front1);
}

TEST_F(CarTest, WithNoWheelsTheFrontWheelsAreLeftAlone) {
  load("City");
  gm->isGameStarted = true;
  touch().wheels.clear();
  touch().MovePlayerLeft();
  const Quat front = touch().frontWheels[0]->transform().localRotation();
  steps(30);
  EXPECT_EQ(touch().frontWheels[0]->transform().localRotation(), front);
}

TEST_F(CarTest, SmokesMirrorTheYawAfterEveryPhysicsStep) {
  load("City");
  gm->isGameStarted = true;
  touch().MovePlayerLeft();
  steps(5);
  const Quat s = touch().smokes[0]->transform().localRotation();
  EXPECT_NEAR(s.y, -touch().carRotation.normalized().y, 1e-6);
  EXPECT_EQ(touch().smokeRotation.y, -touch().carRotation.y);
}

TEST_F(CarTest, PartBehavioursKeepUprightTurnSlowlyAndHangFromTheirParentsBody) {
  load("City");
  GameObject& wheel = world().create("wheel");
  wheel.transform().setRotation(Quat::euler(10, 20, 30));
  wheel.add<FrontWheel>();
  GameObject& rotor = world().create("rotor");
  rotor.add<RotPropeller>();
  GameObject& base = world().create("base");
  auto& body = base.add<RigidBody>();
  GameObject& hanging = base.createChild("hanging");
  hanging.transform().setPosition({0, -1, 0});
  hanging.transform().setParent(nullptr);  // a hinge, not the tree, keeps it with the base
  auto& hinge = hanging.add<HingeJoint>();
  hanging.transform().setParent(&base.transform());
  GameObject& part = world().create("part", &base);
  part.add<HingeJoint>();
  part.add<SettingRopeJoint>();
  frames(60);
  EXPECT_NEAR(wheel.transform().rotation().z, 0, 1e-6);
  EXPECT_NEAR(rotor.transform().localEulerAngles().y, 0.5f, 0.01f);  // one second: half a degree
  EXPECT_EQ(part.get<HingeJoint>()->connectedBody(), &body);
  EXPECT_EQ(hinge.connectedBody(), nullptr);  // no SettingRopeJoint on it
}

TEST_F(CarTest, DuringATurn360TheFrontWheelsKeepTheirAngleWhileAllWheelsSpin) {
  load("City");
  gm->isGameStarted = true;
  GameObject& pivot = car->createChild("pivot");
  touch().frontWheels = {&pivot};
  touch().MovePlayerLeft();
  steps(10);
  touch().MovePlayerLeft();  // still held: the yaw keeps changing during the manoeuvre
  TriggerContact pickup;
  pickup.tag = "Turn360";
  touch().OnTriggerContact(pickup);
  // On the car that spins, the front wheels keep their last angle: the steering would turn
  // them against the yaw, so one set straight stays straight.
  pivot.transform().setLocalRotation(Quat::identity());
  const Quat rear = touch().wheels[2]->transform().localRotation();
  frames(5);
  ASSERT_TRUE(touch().isLockWheels);
  const Quat front = pivot.transform().localRotation();
  EXPECT_NEAR(front.y, 0, 1e-5);
  EXPECT_NEAR(front.w, 1, 1e-5);
  EXPECT_NE(touch().wheels[2]->transform().localRotation(), rear);
}

// Which car models carry the parts of their own: a roof beacon on those with roof lights, an
// upright spare wheel, a lantern hung from the roof rack.
struct PartsCase {
  const char* car;
  bool beacon, spare, lantern;
};

class CarModelParts : public CarTest, public ::testing::WithParamInterface<PartsCase> {};

TEST_P(CarModelParts, CarryTheirBehaviours) {
  const PartsCase c = GetParam();
  load("City", c.car);
  GameObject* beacon = car->child("RoofBeacon");
  GameObject* spare = car->child("SpareWheel");
  GameObject* lantern = car->child("Lantern");
  EXPECT_EQ(beacon != nullptr, c.beacon);
  EXPECT_EQ(spare != nullptr, c.spare);
  EXPECT_EQ(lantern != nullptr, c.lantern);
  if (beacon) {
    EXPECT_NE(beacon->get<RotPropeller>(), nullptr);
  }
  if (spare) {
    EXPECT_NE(spare->get<FrontWheel>(), nullptr);
  }
  if (lantern) {
    ASSERT_NE(lantern->get<HingeJoint>(), nullptr);
    EXPECT_EQ(lantern->get<HingeJoint>()->connectedBody(), car->get<RigidBody>());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cars, CarModelParts,
    ::testing::Values(PartsCase{"Sparrow", false, false, false}, PartsCase{"Pangolin", false, true, true},
                      PartsCase{"Tumbleweed", true, false, false}, PartsCase{"Gravelrat", true, false, true}),
    [](const ::testing::TestParamInfo<PartsCase>& info) { return std::string(info.param.car); });

}  // namespace
}  // namespace brak::test
