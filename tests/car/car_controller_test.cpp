// Car motion and steering: buttons, gears, steering, pressure, shield, the road before the start,
// the camera, the run events, and the keyboard variant.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "car_fixture.h"

namespace brak::test {
namespace {

using Kind = PointerAction::Kind;

// Two mirrored rounds: press one side, press the other while the first is still held, release the
// second, release the first. After Left down and Right down the car steers right, and Right up
// alone brings moveLeft back, so releasing a button must fall back to the one still held rather
// than clear both flags.
TEST_F(CarTest, TheMostRecentlyPressedButtonSteersAndReleasingHandsBack) {
  load("City");
  ASSERT_EQ(CarControllerMobile::instance.get(), &touch());
  struct Step {
    Kind kind;
    const char* widget;
    bool left, right;
  } script[] = {
      {Kind::Down, "LeftButton", true, false},  {Kind::Down, "RightButton", false, true},
      {Kind::Up, "RightButton", true, false},   {Kind::Up, "LeftButton", false, false},
      {Kind::Down, "RightButton", false, true}, {Kind::Down, "LeftButton", true, false},
      {Kind::Up, "LeftButton", false, true},    {Kind::Up, "RightButton", false, false},
  };
  for (const Step& s : script) {
    pointer(s.kind, s.widget);
    world().frame(0.001f);
    EXPECT_EQ(touch().moveLeft, s.left) << s.widget;
    EXPECT_EQ(touch().moveRight, s.right) << s.widget;
  }
  EXPECT_FALSE(touch().isLeftHolding);
  EXPECT_FALSE(touch().isRightHolding);
}

// The object carries the same PlayerMovementScript as the real buttons, so the press does reach a
// handler. Only the missing tag keeps it from steering.
TEST_F(CarTest, ButtonsWithNeitherTagDoNothing) {
  load("City");
  GameObject& other = world().create("Other");
  other.add<PlayerMovementScript>();
  pointer(Kind::Down, "Other");
  world().frame(0.001f);
  EXPECT_FALSE(touch().moveLeft);
  EXPECT_FALSE(touch().moveRight);
}

TEST_F(CarTest, SceneStartSetsSpeedsAndSteeringByLevelAndVariant) {
  struct Case {
    const char* level;
    const char* carName;
    float speed, max;
  } cases[] = {
      {"City", "Sparrow", 0.5f, 1.5f},
      {"Rally", "Wombat", 0.9f, 1.9f},
      {"Formula1", "Stormcrow", 0.5f, 1.5f},
      {"Rally", "Stormcrow", 0.7f, 2.0f},  // a keyboard car, wherever it is sent
  };
  for (const Case& c : cases) {
    load(c.level, c.carName);
    SCOPED_TRACE(std::string(c.level) + " " + c.carName);
    EXPECT_FLOAT_EQ(controller->carSpeed, c.speed);
    EXPECT_FLOAT_EQ(controller->maxSpeed, c.max);
    EXPECT_EQ(controller->gear, 1);
    EXPECT_FLOAT_EQ(controller->turnSpeed, c.speed / 3);
    EXPECT_FLOAT_EQ(controller->rotateSpeed, c.speed / 3 / 10);
    // For the Sparrow in City this is (1.5 - 0.5) * 0.001 = 0.001, and for the Stormcrow in Rally
    // (2.0 - 0.7) * 0.001 = 0.0013.
    EXPECT_NEAR(controller->acceleration, (c.max - c.speed) * 0.001f, 1e-7);
    EXPECT_TRUE(controller->isMayMove);
    EXPECT_EQ(controller->cameraPosition, (Vec3{0, 7, 12}));
  }
}

TEST_F(CarTest, TouchGearsChangeNearTheirSpeedsAndTopSpeedComesAfterAbout1667Steps) {
  load("City");
  gm->isGameStarted = true;
  std::vector<float> changes;
  int stepsToTop = 0;
  float gear = touch().gear;
  for (int i = 1; i <= 2000; ++i) {
    // Read before the step, so a recorded change is the speed with which the step that shifted
    // gear began.
    const float before = touch().carSpeed;
    steps(1);
    if (touch().gear != gear) {
      gear = touch().gear;
      changes.push_back(before);
    }
    if (stepsToTop == 0 && touch().carSpeed >= 1.5f) stepsToTop = i;
  }
  ASSERT_EQ(changes.size(), 5u);
  // The range 0.5 to 1.5 is cut into six equal parts, one for each gear: 0.5 + 1/6 = 0.667, 0.5 +
  // 2/6 = 0.833 and so on up to 1.333. The tolerance of 0.002 leaves room for the speed gained in
  // about three steps.
  const float expected[] = {0.667f, 0.834f, 1.001f, 1.167f, 1.334f};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(changes[i], expected[i], 0.002f) << "gear " << i + 2;
  EXPECT_EQ(touch().gear, 6);
  // Gaining 1.0 in 1667 steps is about 0.0006 a step on average, less than the 0.001 the
  // acceleration field starts with in City.
  EXPECT_NEAR(stepsToTop, 1667, 15);
  EXPECT_EQ(touch().acceleration, 0);
  EXPECT_LT(touch().carSpeed, 1.5f + 0.001f);
  // The road moved by the speed of every step.
  EXPECT_GT(road->position().z, 1.0f * 2000);
}

TEST_F(CarTest, RallyChangesGearOnTheFirstStepAndTheKeyboardOnTheFirstOrSecond) {
  struct Case {
    const char* level;
    const char* carName;
    int maxSteps;
  } cases[] = {{"Rally", "Wombat", 1}, {"City", "Stormcrow", 2}, {"Rally", "Stormcrow", 2}};
  for (const Case& c : cases) {
    load(c.level, c.carName);
    SCOPED_TRACE(std::string(c.level) + " " + c.carName);
    gm->isGameStarted = true;
    int n = 0;
    // The cap of 10 makes a car that never shifts fail the checks below instead of hanging the
    // test.
    while (controller->gear == 1 && n < 10) {
      steps(1);
      ++n;
    }
    EXPECT_LE(n, c.maxSteps);
    EXPECT_EQ(controller->gear, 2);
  }
}

TEST_F(CarTest, HoldingASideClampsTheYawAndTheCarDriftsOnAfterRelease) {
  load("City");
  gm->isGameStarted = true;
  pointer(Kind::Down, "LeftButton");
  steps(100);
  EXPECT_FLOAT_EQ(touch().carRotation.y, 0.2f);
  // The yaw is not in degrees. 22.6 is 2 * atan(0.2), the angle of a rotation whose y is 0.2
  // beside a w of 1.
  EXPECT_NEAR(car->transform().localEulerAngles().y, 22.6f, 0.1f);
  // Each step: the drift at the yaw plus the turn step.
  const float x0 = car->transform().position().x;
  // Taken before the step, because a step moves the car by the speed it starts with.
  const float speed = touch().carSpeed;
  steps(1);
  EXPECT_NEAR(car->transform().position().x - x0, speed * 0.2f + touch().turnSpeed, 1e-4);
  EXPECT_FLOAT_EQ(touch().wAngleCorrection, 0.01f);

  pointer(Kind::Up, "LeftButton");
  // One step passes between the release and the measurement, so the difference taken below holds
  // no turn step.
  steps(1);
  const float x1 = car->transform().position().x;
  const float speed1 = touch().carSpeed;
  steps(1);
  EXPECT_NEAR(car->transform().position().x - x1, speed1 * 0.2f, 1e-4);  // drift only
  EXPECT_FLOAT_EQ(touch().carRotation.y, 0.2f);
  EXPECT_EQ(touch().wAngleCorrection, 0);

  // The other side steers back down to -0.2.
  pointer(Kind::Down, "RightButton");
  // Long enough to swing the yaw through the whole range from 0.2 to -0.2 and then carry the car
  // back past where it was at the release.
  steps(200);
  EXPECT_FLOAT_EQ(touch().carRotation.y, -0.2f);
  EXPECT_LT(car->transform().position().x, x1);
}

TEST_F(CarTest, PausedCarsNeitherSteerNorAccelerateButTheLeftStepIsSkippedOnly) {
  load("City");
  gm->isGameStarted = true;
  touch().MovePlayerLeft();
  // The steering flag is already set when time stops, so the unchanged yaw shows that the pause
  // holds the car, not a lack of input.
  world().setTimeScale(0);
  steps(10);  // no physics step at all while paused
  EXPECT_EQ(touch().carRotation.y, 0);
  EXPECT_FLOAT_EQ(touch().carSpeed, 0.5f);
  touch().LeftStep();  // called directly: does nothing at time scale 0
  EXPECT_EQ(car->transform().position().x, 0);
}

// With m = 6 the bands of p / m are: above 0 up to and including a sixth gives s / 6, then s / 5
// below a third, s / 3 at exactly a third, s / 4 above that, and s / 3 again from two thirds on.
// The result does not rise steadily with pressure. Zero, negative and NaN pressures get the plain
// s / 3.
TEST_F(CarTest, PressureSteeringPicksTheTurnSpeedByTheShareOfTheMaximum) {
  const float s = 0.6f, m = 6;
  struct Case {
    float p;
    float turn;
  } cases[] = {
      {0, s / 3},        {-1, s / 3},       {0.5f, s / 6}, {1, s / 6}, {1.5f, s / 5}, {2, s / 3},
      {2.5f, s * 0.25f}, {3.9f, s * 0.25f}, {4, s / 3},    {6, s / 3}, {9, s / 3},    {NAN, s / 3},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CarControllerMobile::PressureTurnSpeed(s, c.p, m), c.turn) << "p = " << c.p;
  EXPECT_FLOAT_EQ(CarControllerMobile::PressureTurnSpeed(s, 1, 0), s / 3);  // no maximum

  load("City");
  touch().MoveLeft3d(2.5f, 6);  // not steering left: only the pressure is kept
  EXPECT_FLOAT_EQ(touch().leftPressure, 2.5f);
  EXPECT_FLOAT_EQ(touch().turnSpeed, 0.5f / 3);
  touch().MovePlayerLeft();
  touch().MoveLeft3d(2.0f, 6);  // exactly a third
  EXPECT_FLOAT_EQ(touch().turnSpeed, 0.5f / 3);
  touch().MoveLeft3d(1.5f, 6);
  // 1.5 of 6 is a quarter, between a sixth and a third, so the City starting speed of 0.5 is
  // divided by 5.
  EXPECT_FLOAT_EQ(touch().turnSpeed, 0.5f / 5);
  touch().StopMovingLeft();
  EXPECT_EQ(touch().leftPressure, 0);
  EXPECT_FLOAT_EQ(touch().turnSpeed, 0.5f / 5);  // kept until the next call
}

TEST_F(CarTest, SavedShieldsApplyByLevelAndTheLentOneNotInRally) {
  struct Case {
    const char* level;
    const char* carName;
    int has, temp;
    bool shielded;
  } cases[] = {
      {"City", "Sparrow", 0, 0, false}, {"City", "Sparrow", 0, 1, true}, {"City", "Sparrow", 1, 0, true},
      {"Rally", "Wombat", 0, 1, false}, {"Rally", "Wombat", 1, 0, true},
  };
  for (const Case& c : cases) {
    // Both keys are written in every case, zeros included, so that nothing carries over from the
    // case before, and before the load, because the scene start applies them.
    store.setInt(keys::kHasShield, c.has);
    store.setInt(keys::kTempShield, c.temp);
    load(c.level, c.carName);
    SCOPED_TRACE(std::string(c.level) + " has " + std::to_string(c.has) + " temp " + std::to_string(c.temp));
    EXPECT_EQ(gm->hasShield, c.shielded);
    EXPECT_EQ(controller->shieldEffect->activeSelf(), c.shielded);
  }
}

TEST_F(CarTest, TheCheckShieldEventShieldsTheCarAndNeverUnshieldsIt) {
  load("City");
  EXPECT_FALSE(gm->hasShield);
  store.setInt(keys::kTempShield, 1);
  gm->OnCheckShield.raise();
  EXPECT_TRUE(gm->hasShield);
  EXPECT_TRUE(touch().shieldEffect->activeSelf());
  // Taking the lent shield away and raising the event again must leave the effect on: the handler
  // only ever adds a shield.
  store.setInt(keys::kTempShield, 0);
  gm->OnCheckShield.raise();
  EXPECT_TRUE(touch().shieldEffect->activeSelf());
}

TEST_F(CarTest, TheRoadRollsBeforeTheStartExceptInTougeAndRally) {
  struct Case {
    const char* level;
    float perStep;
  } cases[] = {{"City", 0.2f}, {"Zombieland", 0.2f}, {"Touge", 0}, {"Rally", 0}};
  for (const Case& c : cases) {
    // The same car goes to all four levels, so the level alone decides the result. The game is
    // left unstarted on purpose: 10 steps at 0.2 move the road by 2.
    load(c.level, "Gravelrat");
    steps(10);
    EXPECT_NEAR(road->position().z, 10 * c.perStep, 1e-4) << c.level;
    EXPECT_EQ(car->transform().position().x, 0) << c.level;
    EXPECT_FLOAT_EQ(controller->carSpeed, std::string(c.level) == "Rally" ? 0.9f : 0.5f);
  }
}

TEST_F(CarTest, AfterTheStartTheRoadMovesByTheSpeedOfEachStep) {
  load("City");
  gm->isGameStarted = true;
  float expected = 0;
  for (int i = 0; i < 50; ++i) {
    // Added before the step, since the road moves by the speed the step starts with. Adding it
    // afterwards would shift the sum by the speed gained over 50 steps, roughly 0.03, far beyond
    // the tolerance.
    expected += touch().carSpeed;
    steps(1);
  }
  EXPECT_NEAR(road->position().z, expected, 1e-3);
}

TEST_F(CarTest, TheCameraFollowsAThirdOfTheCarInTougeAndRallyOnly) {
  for (const char* level : {"Touge", "City"}) {
    load(level, "Gravelrat");
    gm->isGameStarted = true;
    touch().MovePlayerLeft();
    steps(30);
    const Transform& cam = world().findWithTag("MainCamera")->transform();
    const float x = car->transform().position().x;
    // The car must be well off the middle first, or a third of its x would be too close to 0 to
    // tell the two levels apart.
    ASSERT_GT(x, 1);
    if (std::string(level) == "Touge")
      EXPECT_NEAR(cam.position().x, x / 3, 1e-4);
    else
      EXPECT_EQ(cam.position().x, 0);
    EXPECT_EQ(cam.position().y, 7);
    EXPECT_EQ(cam.position().z, 12);
  }
}

TEST_F(CarTest, SmokesStartHiddenInTougeAndRallyAndTheRunEventsSwitchEffects) {
  load("Touge", "Gravelrat");
  EXPECT_FALSE(touch().smokes[0]->activeSelf());
  gm->OnActivateSmokes.raise();
  EXPECT_TRUE(touch().smokes[0]->activeSelf());
  EXPECT_FALSE(touch().exhaustFlameFx[0]->activeSelf());
  gm->OnActivateExhaust.raise();
  EXPECT_TRUE(touch().exhaustFlameFx[0]->activeSelf());
  gm->OnDeactivateExhaust.raise();
  EXPECT_FALSE(touch().exhaustFlameFx[0]->activeSelf());

  load("City");
  // In the unedited template the smokes are hidden already, so the load of Touge above could not
  // show who hid them. The edit below changes the stored template, and later loads build their
  // cars from it.
  EXPECT_FALSE(touch().smokes[0]->activeSelf());
  // A template whose smokes start shown has them hidden at creation in Touge and Rally only.
  auto& edited = const_cast<Template&>(*templates.find("car/Sparrow"));
  for (const char* smoke : {"SmokeLeft", "SmokeRight"}) edited.root().findDeep(smoke)->setActive(true);
  load("Touge");
  EXPECT_FALSE(touch().smokes[0]->activeSelf());
  EXPECT_FALSE(touch().smokes[1]->activeSelf());
  load("City");
  EXPECT_TRUE(touch().smokes[0]->activeSelf());
  // The disabled keyboard variant subscribed to nothing.
  EXPECT_EQ(gm->OnActivateSmokes.subscriberCount(), 1u);
  // Both variants sit on the car, so a count of 1 means only the enabled one listens.
  EXPECT_EQ(gm->OnCheckShield.subscriberCount(), 1u);
}

TEST_F(CarTest, GearChangesFlashTheExhaustFlames) {
  // Rally shifts to gear 2 on its first step, so a single step is enough to see the flames.
  load("Rally", "Wombat");
  gm->isGameStarted = true;
  steps(1);
  EXPECT_EQ(touch().gear, 2);
  EXPECT_TRUE(touch().exhaustFlameFx[0]->activeSelf());
}

TEST_F(CarTest, TheKeyboardCarSteersByTheHorizontalAxis) {
  load("City", "Stormcrow");
  ASSERT_EQ(controller, &keys());
  // The disabled touch variant still claims the buttons; a button held steers through the axis,
  // as its key does.
  EXPECT_EQ(CarControllerMobile::instance.get(), &touch());
  gm->isGameStarted = true;
  pointer(PointerAction::Kind::Down, "RightButton");
  steps(5);
  EXPECT_LT(keys().carRotation.y, 0);
  EXPECT_FLOAT_EQ(keys().wAngleCorrection, -0.01f);
  // The button is let go before the opposite key goes down, so that only one side acts on the axis
  // at a time.
  pointer(PointerAction::Kind::Up, "RightButton");
  world().input().queueKey(Key::A, true);  // left
  steps(20);
  EXPECT_GT(keys().carRotation.y, 0);
  EXPECT_GT(car->transform().position().x, 0);
  EXPECT_FLOAT_EQ(keys().wAngleCorrection, 0.01f);
  world().input().queueKey(Key::A, false);
  world().input().queueKey(Key::D, true);
  steps(200);
  EXPECT_FLOAT_EQ(keys().carRotation.y, -0.2f);
}

// A steering half that goes away while held (its release can no longer reach it) lets go of
// the axis, so that the next scene's car does not steer by itself.
TEST_F(CarTest, AHeldSteeringHalfThatGoesAwayLetsGoOfTheAxis) {
  load("City", "Stormcrow");
  gm->isGameStarted = true;
  pointer(PointerAction::Kind::Down, "LeftButton");
  steps(2);
  // The axis is negative to the left while the yaw is positive to the left, so the keyboard car
  // turns the sign round.
  EXPECT_EQ(world().input().getAxisRaw("Horizontal"), -1);
  world().find("LeftButton")->setActive(false);
  // Read with no frame in between: deactivating the button must itself let go of the axis, without
  // waiting for an update or a pointer release.
  EXPECT_EQ(world().input().getAxisRaw("Horizontal"), 0);
}

TEST_F(CarTest, TheSpeedReadOutUsesTheVariantsFactor) {
  load("City");
  Label& label = world().create("Speed").add<Label>();
  touch().speedText = &label;
  world().frame(0.001f);
  // The City starting speed of 0.5 times 100. The keyboard car shows ten times that figure below.
  EXPECT_EQ(label.text, "SPEED: 50");
  load("City", "Stormcrow");
  Label& label2 = world().create("Speed").add<Label>();
  keys().speedText = &label2;
  world().frame(0.001f);
  EXPECT_EQ(label2.text, "SPEED: 500");
}

TEST_F(CarTest, EveryCatalogueCarHasATemplateWithAVolumeAndItsParts) {
  // Goes through the catalogue rather than a fixed list, so a car added there without a template
  // fails here.
  for (const LevelSettings& c : gameData().catalogue.cars) {
    const Template* t = templates.find("car/" + c.carName);
    ASSERT_NE(t, nullptr) << c.carName;
    const GameObject& root = t->root();
    const auto* volume = root.get<BoxVolume>();
    ASSERT_NE(volume, nullptr);
    EXPECT_FALSE(volume->isTrigger);
    EXPECT_GE(root.childCount(), 3u);
    const auto* touch = root.get<CarControllerMobile>();
    const auto* keys = root.get<CarControllerKeyboard>();
    ASSERT_TRUE(touch && keys);
    // Exactly one of the two variants may be enabled. With both on, the car would be steered twice
    // and each run event handled twice; with both off, it would not drive.
    EXPECT_NE(touch->enabled(), keys->enabled()) << c.carName;
    EXPECT_EQ(touch->frontWheels.size(), 2u);
    EXPECT_EQ(touch->wheels.size(), 4u);
    EXPECT_FALSE(touch->smokes.empty());
    EXPECT_NE(touch->shieldEffect, nullptr);
    EXPECT_NE(touch->turboBlow, nullptr);
  }
}

}  // namespace
}  // namespace brak::test
