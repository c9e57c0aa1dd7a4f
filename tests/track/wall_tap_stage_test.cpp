// The wall-tap stage in a whole level: the run controller's timer, banner and bonus, the
// spawner's win and loss checks and its tutorial move, and the car's moves onto and off a wall.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera.h"
#include "platform/widgets.h"
#include "track/level_fixture.h"

namespace brak::test {
namespace {

using WallTapStage = LevelTest;

constexpr int kLeftSlot = 3;   // "Wall Tap Left"
constexpr int kRightSlot = 4;  // "Wall Tap Right"

// ---- the run controller's side --------------------------------------------------------------------

TEST_F(WallTapStage, TheTimerLabelShows0Then1Then2AndTheWinPaysTheBonusAtTheDefaultPlace) {
  load();
  gm->StartGame();
  gm->wallTapScore = 12;
  gm->WallTapStage(true);
  gm->StartWallTapTimer();
  EXPECT_TRUE(gm->wallTapMask->gameObject().activeSelf());
  seconds(0.45f);
  EXPECT_EQ(gm->wallTapTimerText->text, "0");
  seconds(0.25f);
  EXPECT_EQ(gm->wallTapTimerText->text, "1");
  EXPECT_FALSE(gm->IsWallTapFinished());
  // 1.5 s: the fill reaches 1 and the zone is won.
  int framesToWin = 0;
  while (!gm->IsWallTapFinished() && framesToWin < 120) {
    frames(1);
    ++framesToWin;
  }
  EXPECT_NEAR(gm->wallTapTime, 1.5f, 1.0f / 60 + 1e-4);
  EXPECT_EQ(gm->wallTapTimerText->text, "2");
  EXPECT_EQ(gm->wallTapText->text, "Perfect!");
  EXPECT_EQ(gm->wallTapTimer->fillAmount, 0);
  EXPECT_EQ(gm->incScorePanel->anchoredPosition,
            (Vec2{gm->defaultIncScorePanelPosition.x, gm->defaultIncScorePanelPosition.y}));
  EXPECT_EQ(gm->incScoreText->text, "+12");
  frames(1);
  EXPECT_TRUE(gm->wallTapPanel->gameObject().activeSelf());
  EXPECT_EQ(gm->wallTapText->localizeKey, "perfect");
  seconds(0.5f);
  EXPECT_FALSE(gm->IsWallTap());  // the timer is hidden half a second later
  EXPECT_FALSE(gm->wallTapMask->gameObject().activeSelf());
  EXPECT_EQ(gm->wallTapTimerText->text, "0");
  seconds(2);
  EXPECT_FALSE(gm->wallTapPanel->gameObject().activeSelf());
  EXPECT_EQ(gm->wallTapText->text, "Wall Tap Zone!");
  EXPECT_GE(gm->score, 12);
}

TEST_F(WallTapStage, TheZoneBannerAnnouncesThenGoes) {
  load();
  gm->StartGame();
  gm->WallTapZoneIn();
  EXPECT_TRUE(gm->wallTapPanel->gameObject().activeSelf());
  EXPECT_EQ(gm->wallTapText->localizeKey, "walltapZone");
  EXPECT_EQ(gm->wallTapText->text, "Wall Tap Zone!");
  frames(2);
  EXPECT_EQ(gm->wallTapAnim->currentState(), "WallTapZoneIn");
  seconds(1);
  EXPECT_EQ(gm->wallTapAnim->currentState(), "WallTapZoneOut");
  EXPECT_TRUE(gm->wallTapPanel->gameObject().activeSelf());
  seconds(1.05f);
  EXPECT_FALSE(gm->wallTapPanel->gameObject().activeSelf());
}

// ---- the spawner's checks ---------------------------------------------------------------------------

TEST_F(WallTapStage, AStageWonBefore170IsWonOnceAndNoLossFollows) {
  load();
  gm->StartGame();
  standOn(kLeftSlot, 60);
  car->transform().setPosition({11.9f, car->transform().position().y, 0});
  gm->WallTapStage(true);
  gm->WallTapStageFinished(true);  // as the timer's win does
  spawner->CheckWallTapStageEnd();
  EXPECT_TRUE(spawner->isWallTapWin);
  EXPECT_FALSE(gm->IsWallTap());
  EXPECT_FALSE(controller().isMayMove);  // brought down from the wall
  // Past 170 on the same segment nothing more happens.
  gm->wallTapText->text = "Wall Tap Zone!";
  standOn(kLeftSlot, 171);
  for (int i = 0; i < 10; ++i) spawner->CheckWallTapStageEnd();
  EXPECT_EQ(gm->wallTapText->text, "Wall Tap Zone!");
  EXPECT_TRUE(gm->IsWallTapFinished());
  seconds(2.5f);
  EXPECT_NEAR(carX(), 2.5f, 0.051f);
  EXPECT_TRUE(controller().isMayMove);
  EXPECT_FALSE(gm->incScorePanel->gameObject().activeSelf());  // the spawner's win pays no bonus itself
}

struct LossCase {
  const char* name;
  bool onTheWall;
};

class WallTapLoss : public LevelTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(WallTapLoss, AStageNotWonBy170IsLostWithTryAgainAndNoBonus) {
  load();
  gm->StartGame();
  gm->wallTapScore = 12;
  const float wallX = GetParam().onTheWall ? 11.9f : 4.0f;
  car->transform().setPosition({wallX, car->transform().position().y, 0});
  gm->WallTapStage(GetParam().onTheWall);
  standOn(kLeftSlot, 169.9f);
  spawner->CheckWallTapStageEnd();
  EXPECT_FALSE(gm->IsWallTapFinished());
  EXPECT_EQ(gm->wallTapText->text, "Wall Tap Zone!");
  standOn(kLeftSlot, 170.1f);
  spawner->CheckWallTapStageEnd();
  EXPECT_EQ(gm->wallTapText->text, "Try again later!");
  EXPECT_TRUE(gm->IsWallTapFinished());
  EXPECT_FALSE(gm->IsWallTap());
  frames(1);
  EXPECT_EQ(gm->wallTapText->localizeKey, "tryAgain");
  EXPECT_TRUE(gm->wallTapPanel->gameObject().activeSelf());
  seconds(2);
  EXPECT_FALSE(gm->incScorePanel->gameObject().activeSelf());  // no bonus pop-up
  EXPECT_NE(gm->incScoreText->text, "+12");
  if (GetParam().onTheWall) {
    EXPECT_NEAR(carX(), 2.5f, 0.051f);  // brought down
    EXPECT_TRUE(controller().isMayMove);
  } else {
    EXPECT_NEAR(carX(), wallX, 0.5f);  // never moved by the loss
  }
}

INSTANTIATE_TEST_SUITE_P(Track, WallTapLoss,
                         ::testing::Values(LossCase{"onTheWall", true}, LossCase{"onTheRoad", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TutorialCase {
  int count;
  bool moves;
};

class TutorialAtZone : public LevelTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialAtZone, OnlyTheCountOfOneMakesTheZoneMoveTheCarOntoTheWall) {
  const TutorialCase c = GetParam();
  store.setInt(keys::kTutorialWallTapCount, c.count);
  load();
  gm->StartGame();
  ASSERT_EQ(spawner->tutorialWallTapCount, c.count);
  car->transform().setPosition({3, car->transform().position().y, 0});
  approach(kLeftSlot);
  spawner->SettingWallTapStage();
  EXPECT_EQ(gm->IsWallTap(), c.moves);
  EXPECT_EQ(spawner->tutorialWallTapCount, c.moves ? c.count + 1 : c.count);
  EXPECT_EQ(store.getInt(keys::kTutorialWallTapCount), c.moves ? c.count + 1 : c.count);
  seconds(1.2f);
  if (c.moves)
    EXPECT_NEAR(carX(), 11.9f, 0.5f);
  else
    EXPECT_LT(carX(), 8);
}

INSTANTIATE_TEST_SUITE_P(Track, TutorialAtZone,
                         ::testing::Values(TutorialCase{0, false}, TutorialCase{1, true},
                                           TutorialCase{2, false}));

struct SideCase {
  int slot;
  float x;
  bool moves;
};

class TutorialSide : public LevelTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(TutorialSide, TheTutorialMoveNeedsTheCarOnTheWallsSide) {
  const SideCase c = GetParam();
  load();
  gm->StartGame();
  car->transform().setPosition({c.x, car->transform().position().y, 0});
  approach(c.slot);
  gm->ShowWallTapTutorial();  // as the tutorial message's OK does
  EXPECT_EQ(gm->IsWallTap(), c.moves);
  EXPECT_EQ(spawner->tutorialWallTapCount, c.moves ? 1 : 0);
  EXPECT_EQ(store.hasKey(keys::kTutorialWallTapCount) && store.getInt(keys::kTutorialWallTapCount) == 1,
            c.moves);
}

INSTANTIATE_TEST_SUITE_P(Track, TutorialSide,
                         ::testing::Values(SideCase{kLeftSlot, 0, false}, SideCase{kLeftSlot, -2, false},
                                           SideCase{kLeftSlot, 2, true}, SideCase{kRightSlot, 0, false},
                                           SideCase{kRightSlot, 2, false}, SideCase{kRightSlot, -2, true}));

TEST_F(WallTapStage, ANewZoneClearsTheDecisionAndAnnouncesItself) {
  load();
  gm->StartGame();
  gm->WallTapStageFinished(true);
  spawner->isWallTapWin = true;
  approach(kRightSlot);
  spawner->begin = spawner->travelled() - 205.5f;
  frames(1);
  EXPECT_EQ(spawner->currentRoad, kRightSlot);
  EXPECT_FALSE(spawner->isWallTapWin);
  EXPECT_FALSE(gm->IsWallTapFinished());
  EXPECT_TRUE(gm->wallTapPanel->gameObject().activeSelf());
  // Never two wall-tap segments in a row.
  EXPECT_FALSE(spawner->roads[static_cast<std::size_t>(spawner->nextRoad)].isWallTap());
}

// ---- the car's moves --------------------------------------------------------------------------------

struct LeaveCase {
  bool keyboard;
  float startX;
  float targetX;
  float wait;  // scaled seconds between arriving and steering again
};

class LeavingTheWall : public LevelTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheWall, TheCarComesDownBesideTheRoadThenWaitsItsVariantsPause) {
  const LeaveCase c = GetParam();
  load();
  gm->StartGame();
  if (c.keyboard) {
    car->get<CarControllerMobile>()->setEnabled(false);
    car->get<CarControllerKeyboard>()->setEnabled(true);
    frames(1);  // its scene start
  }
  CarController& ctl = controller();
  ASSERT_EQ(ctl.wallLeaveWait(), c.wait);
  car->transform().setPosition({c.startX, car->transform().position().y, 0});
  spawner->start(ctl.TranslateFromWall());
  EXPECT_FALSE(ctl.isMayMove);
  int arrived = -1, free = -1;
  for (int f = 0; f < 240 && free < 0; ++f) {
    frames(1);
    if (arrived < 0 && std::fabs(carX() - c.targetX) <= 0.05f) arrived = f;
    if (ctl.isMayMove) free = f;
  }
  ASSERT_GE(arrived, 0);
  ASSERT_GE(free, 0);
  EXPECT_NEAR(static_cast<float>(free - arrived) / 60, c.wait, 2.5f / 60);
  if (std::fabs(c.startX - c.targetX) > 0.05f) {
    // Turned toward +x on both walls, until the player steers.
    EXPECT_GE(ctl.carRotation.y, 0.1f);
    EXPECT_LE(ctl.carRotation.y, 0.2f);
  } else {
    EXPECT_NEAR(carX(), c.startX, 1e-4);  // it did not move at all
  }
}

INSTANTIATE_TEST_SUITE_P(
    Track, LeavingTheWall,
    ::testing::Values(LeaveCase{false, 11.9f, 2.5f, 0.1f}, LeaveCase{true, 11.9f, 2.5f, 0.3f},
                      LeaveCase{false, 0, -2.5f, 0.1f}, LeaveCase{true, -11.25f, -2.5f, 0.3f},
                      // already within 0.05 of the target: it only waits
                      LeaveCase{false, 2.54f, 2.5f, 0.1f}, LeaveCase{true, 2.54f, 2.5f, 0.3f}));

// On a wall ride the camera moves beside the wall; the car must stay
// in its picture all the way on and off the wall, on either wall, and the camera ends as it was.
struct RideCase {
  const char* level;
  float startX;  // > 0: the left wall
};
void PrintTo(const RideCase& c, std::ostream* os) { *os << c.level << (c.startX > 0 ? " left" : " right"); }
class WallRideCamera : public LevelTest, public ::testing::WithParamInterface<RideCase> {};

TEST_P(WallRideCamera, KeepsTheCarInThePictureAndComesBackAsItWas) {
  const RideCase c = GetParam();
  load(c.level);
  Camera* cam = nullptr;
  world().forEachObject([&](GameObject& o) {
    if (!cam && o.compareTag("MainCamera")) cam = o.get<Camera>();
  });
  ASSERT_NE(cam, nullptr);
  const Quat home = cam->transform().rotation();
  // Walls that may be ridden under the car (the run not started: nothing else is met).
  for (Roads& r : spawner->roads)
    for (GameObject* border : {r.leftBorder, r.rightBorder}) border->setTag(kWallTapTag);
  car->transform().setPosition({c.startX, car->transform().position().y, 0});
  auto inPicture = [&] {
    const Vec3 p = cam->WorldToScreenPoint(car->transform().position());
    return p.z > 0 && p.x > 0 && p.x < 1280 && p.y > 0 && p.y < 720;
  };
  gm->WallTapStage(true);
  spawner->start(controller().TranslateToWall(11.9f, -11.25f));
  for (int f = 0; f < 90; ++f) {
    frames(1);
    ASSERT_TRUE(inPicture()) << "frame " << f << " at x " << carX();
  }
  gm->WallTapStage(false);
  spawner->start(controller().TranslateFromWall());
  for (int f = 0; f < 120; ++f) {
    frames(1);
    ASSERT_TRUE(inPicture()) << "leaving, frame " << f;
  }
  ASSERT_TRUE(car->activeInHierarchy());
  EXPECT_EQ(cam->transform().rotation(), home);
  // The banner, even 80 pixels higher while it slides, stays below the score.
  const Rect banner = gm->wallTapPanel->screenRect();
  const Rect score = gm->scoreText->screenRect();
  EXPECT_LT(std::max(banner.y, banner.y + banner.h) + 80, std::min(score.y, score.y + score.h));
}

INSTANTIATE_TEST_SUITE_P(Walls, WallRideCamera,
                         ::testing::Values(RideCase{"City", 3}, RideCase{"City", -3}, RideCase{"Bridge", 3},
                                           RideCase{"SkyRocks", -3}));

TEST_F(WallTapStage, ACarAtXExactly0GoesToTheRightWallAndStartsTheTimerThere) {
  load();
  gm->StartGame();
  car->transform().setPosition({0, car->transform().position().y, 0});
  gm->WallTapStage(true);
  spawner->start(controller().TranslateToWall(11.9f, -11.25f));
  seconds(1.1f);
  EXPECT_NEAR(carX(), -11.25f, 0.5f);
  EXPECT_TRUE(gm->startWallTapTimer);
  EXPECT_FALSE(controller().isMayMove);  // stays on the wall for the stage
}

}  // namespace
}  // namespace brak::test

namespace brak::test {
namespace {

// ---- the pillar's ball, met by the real car ---------------------------------------------------------

class PillarBall : public LevelTest {
 protected:
  // Places pillar `slot` so that its ball stands just ahead of the car, and returns the pillar.
  GameObject* ballAhead(int slot) {
    spawner->RespawnPillar();
    spawner->random = slot;
    GameObject* p = spawner->pillarAt(slot);
    EXPECT_NE(p, nullptr);
    const float y = spawner->travelled() + 3.5f;  // the car's nose is 2.1 ahead of its middle
    p->transform().setLocalPosition({slot == 1 ? 8.7f : -20.2f, y, -4.6f});
    p->setActive(true);
    car->transform().setPosition({slot == 1 ? 5.0f : -5.0f, car->transform().position().y, 0});
    return p;
  }
};

TEST_F(PillarBall, TheCarKicksTheBallAndThePillarGoesASecondLaterThenComesBack) {
  load();
  gm->StartGame();
  gm->ballScore = 7;
  GameObject* p = ballAhead(1);
  Ref<GameObject> pillar(p);
  RigidBody* body = p->child("Ball")->get<RigidBody>();
  for (int i = 0; i < 10 && body->velocity.z == 0; ++i) frames(1);
  EXPECT_EQ(body->velocity, (Vec3{0, 0, -70}));
  EXPECT_TRUE(controller().enabled());  // a ball never crashes the car
  seconds(0.8f);
  EXPECT_TRUE(pillar);
  seconds(0.4f);
  EXPECT_FALSE(pillar);  // destroyed with its ball
  EXPECT_EQ(spawner->pillarAt(1), nullptr);
  spawner->beginPillar = static_cast<float>(spawner->limitPillarCount);
  spawner->currentBallDelay = spawner->ballDelay;
  for (int i = 0; i < 20 && !spawner->pillarAt(1); ++i) spawner->RespawnPillar();
  ASSERT_NE(spawner->pillarAt(1), nullptr);  // made again
  EXPECT_NE(spawner->pillarAt(1)->child("Ball"), nullptr);
}

TEST_F(PillarBall, ACrashWithinASecondOfTheKickLeavesThePillar) {
  load();
  gm->StartGame();
  Ref<GameObject> pillar(ballAhead(0));
  RigidBody* body = pillar->child("Ball")->get<RigidBody>();
  for (int i = 0; i < 10 && body->velocity.z == 0; ++i) frames(1);
  ASSERT_EQ(body->velocity.z, -70);
  // An obstacle right on the car ends the run half a second after the kick.
  seconds(0.5f);
  GameObject* o = spawner->obstacles[0];
  o->transform().setPosition(car->transform().position());
  o->setActive(true);
  frames(3);
  ASSERT_FALSE(car->activeSelf());
  seconds(1.5f);
  EXPECT_TRUE(pillar);
}

}  // namespace
}  // namespace brak::test

namespace brak::test {
namespace {

TEST_F(WallTapStage, AfterACrashAStageIsNoLongerReportedLost) {
  load();
  gm->StartGame();
  standOn(kLeftSlot, 180);
  car->setActive(false);  // as a crash leaves it
  gm->wallTapText->text = "Wall Tap Zone!";
  spawner->CheckWallTapStageEnd();
  EXPECT_FALSE(gm->IsWallTapFinished());
  EXPECT_EQ(gm->wallTapText->text, "Wall Tap Zone!");
}

}  // namespace
}  // namespace brak::test
