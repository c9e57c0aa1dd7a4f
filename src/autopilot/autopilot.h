// The autopilot: plays a level like a player would, so that soak tests, benchmarks and attract
// mode can run long. It taps the start button when one is shown, looks at the obstacles ahead of
// the car and holds the steering side toward the freest gap, through the same input a player
// gives: named-widget pointer actions on "LeftButton" and "RightButton" (and the A/D keys, for a
// car that steers by keyboard). It only reads the world; it never writes game state.
//
// Like a good player it also steers for coins, turn-360 pickups, power-ups and pillar balls when
// the way is clear, and takes wall-tap zones: it moves to the wall's side on the approach and
// drives onto the wall early in the zone, so that the timer fills before the zone ends.
//
// A tutorial panel is read for a moment (kTutorialReadSeconds of real time) and confirmed with its
// OK button. While it drives, a small "Autopilot" mark shows in a corner of the screen.
//
// The Autopilot key switches it on and off.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace brak {

class Autopilot {
 public:
  explicit Autopilot(bool on = false) : enabled_(on) {
    // Room for every level's obstacles and pickups, made once: a survey while the finish panel
    // is up (no car) runs in a level's frames.
    obstacles_.reserve(kSurveyRoom);
    pickups_.reserve(kSurveyRoom);
    wallTaps_.reserve(kSurveyRoom);
    aheadObstacles_.reserve(kSurveyRoom);
    aheadPickups_.reserve(kSurveyRoom);
    obstaclesLeft_.reserve(kSurveyRoom);
    obstaclesRight_.reserve(kSurveyRoom);
    pickupsLeft_.reserve(kSurveyRoom);
    pickupsRight_.reserve(kSurveyRoom);
  }

  // Call once per frame, before the world's frame, so that its input lands in that frame.
  void drive(World& world);
  bool enabled() const { return enabled_; }

  // The x the car is steered toward (world), for tests and tuning.
  float target() const { return target_; }

  // Tuning, in world units and scaled seconds.
  static constexpr float kRoadHalfWidth = 8.5f;  // stay this far inside the walls
  // The winding roads of Touge and Rally have their walls at +-21 and obstacles and coins
  // spread across most of that.
  static constexpr float kWindingRoadHalfWidth = 17;
  // The walls' inner faces (world x): the straight roads' and the winding roads' (+-).
  static constexpr float kLeftWallFace = 11.9f;
  static constexpr float kRightWallFace = -11.25f;
  static constexpr float kWindingWallFace = 21;
  static constexpr float kWallMargin = 0.4f;    // kept between the car's footprint and a wall
  static constexpr float kCarHalfWidth = 1.8f;  // the car's footprint, turned at full yaw
  // Driving straight: the body's half width (0.9) and a margin.
  static constexpr float kCarStraightHalfWidth = 1.1f;
  // The footprint the step-by-step plan tests, at zero yaw (its yaw widens it).
  static constexpr float kCarBodyHalfWidth = 0.95f;
  static constexpr float kSettleSeconds = 0.3f;  // to steer the yaw back to straight after a move
  static constexpr float kLookAhead = 2.2f;      // seconds of road ahead that matter
  static constexpr float kDeadBand = 0.1f;       // no steering this near the target
  static constexpr int kPlanSteps = 40;          // physics steps the steering looks ahead
  // Steps that a plan may wait before it moves (besides moving at once).
  static constexpr std::array<int, 3> kWaitSteps{6, 12, 18};
  // Wall-tap zones, in road units past the zone segment's origin (its start lies 30 before).
  // From here the car keeps to the wall's side: from when the zone's segment is the next one, the
  // obstacles recycled keep off that side, so it is the free side of the rows that follow.
  static constexpr float kWallApproach = -230;
  static constexpr float kWallCommit = -22;            // from here it drives onto the wall...
  static constexpr float kWallLastCommit = 30;         // ...unless it is this far in: too late to win
  static constexpr float kWallHoldUntil = 60;          // lets go of the wall side here
  static constexpr float kWallSideLane = 5.5f;         // |x| of the approach lane
  static constexpr float kWallRideBand = 2.6f;         // from the wall's face, what a ride meets
  static constexpr float kWallRideReach = 120;         // road units ahead that a ride covers
  static constexpr double kTutorialReadSeconds = 1.5;  // real seconds a tutorial stays up
  static constexpr std::size_t kSurveyRoom = 1024;     // obstacles and pickups a scene may hold
  // Target candidates a quarter apart across the widest road.
  static constexpr std::size_t kCandidateRoom = static_cast<std::size_t>(kWindingRoadHalfWidth * 8) + 1;

  // An obstacle's extent in world x and z.
  struct Span {
    float xMin, xMax, zMin, zMax;
  };

 private:
  enum class Side { None, Left, Right };
  void hold(World& world, Side side);
  Side chooseSide(float x, float yaw, float goal);
  float pickTarget(float carX, float roadSpeed);
  // The spans of the shown obstacles and pickups this frame, measured once for every
  // candidate and every plan, with what does not depend on the candidate worked out.
  void measure(float horizon, float reach, float v);
  // The wall-tap zone ahead or under the car: its side (+1 left, -1 right, 0 none) and how far
  // the car is past its segment's origin.
  int wallTapZone(float& into, Ref<GameObject>& zone) const;
  // Whether an obstacle lies between the car and the wall on the next stretch of road.
  bool wallSideBlocked(float x, int side) const;
  // Whether an obstacle lies along the wall on the stretch that a ride on it would cover: on the
  // wall the car is turned across and reaches kWallRideBand in from the face, and it cannot
  // steer round anything until the stage ends.
  bool wallRideBlocked(int side) const;
  // Whether a turn-360 pickup is on the road ahead: the rows recycled meanwhile before a wall-tap
  // window keep to the road's edges, the wall's edge included, so the car does not ride a wall then.
  bool spinStretch() const;
  // Finds the car, the road, the buttons and every obstacle (shown or not) of the scene. Runs
  // when the scene changes and, while there is no car, twice a second: never in a running
  // level's frames, which must not allocate.
  void survey(World& world);
  static bool shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
  // Presses a tutorial's OK once it has been up for kTutorialReadSeconds of real time.
  void confirmTutorial(World& world);
  // Shows the "Autopilot" mark while it drives, made once and kept across scene loads.
  void showMark(World& world, bool on);

  // An obstacle or pickup of the scene, with its volume and worth looked up once.
  struct Tracked {
    Ref<GameObject> object;
    BoxVolume* volume;  // null when it has none (its position stands for it)
    float worth;        // what driving through it is worth, 0 for an obstacle
  };
  // One that is alongside the path within the look-ahead: its span and when it reaches the
  // car's nose (t0) and leaves its tail (t1), in seconds, with its weight.
  struct Ahead {
    Span span;
    float t0, t1;
    float weight;  // an obstacle's cost at a hit, a pickup's pay-back
  };
  Span spanOf(const Tracked& t) const;

  // The car's sideways step per physics step while a side is held: a third of its start speed.
  float turnSpeed() const { return (rally_ ? 0.9f : 0.5f) / 3; }

  bool enabled_ = false;
  bool rally_ = false;
  Side held_ = Side::None;
  float target_ = 0;
  float lastRoadZ_ = 0;
  double lastTime_ = -1;
  float roadSpeed_ = 0;  // road units per scaled second, smoothed
  int startTapCooldown_ = 0;
  std::uint64_t surveyedFrame_ = 0;
  bool surveyed_ = false;
  Ref<GameObject> car_, road_, startButton_, leftButton_, rightButton_, okTutorial_, mark_;
  double tutorialSince_ = -1;              // real seconds since start when the shown tutorial appeared
  std::vector<Tracked> obstacles_;         // the scene's obstacles, zombies and snowmen
  std::vector<Tracked> pickups_;           // coins, pickups and pillar balls
  std::vector<Ref<GameObject>> wallTaps_;  // wall-tap road segments
  float roadHalfWidth_ = kRoadHalfWidth;   // of the level being played
  float leftWall_ = kLeftWallFace, rightWall_ = kRightWallFace;
  Ref<GameObject> committedZone_;  // the zone whose wall the car went for
  float lane_ = 0;                 // the approach lane's x, 0 for none
  std::array<Span, 48> near_{};    // obstacles the next steps may meet
  int nearCount_ = 0;
  std::vector<Ahead> aheadObstacles_;  // this frame's, capacity kept from the survey
  std::vector<Ahead> aheadPickups_;
  // Of those, the ones that a target left of the car (and right of it) may meet, in their order.
  std::vector<const Ahead*> obstaclesLeft_, obstaclesRight_, pickupsLeft_, pickupsRight_;
  // The target candidates across the road whose half width they were made for, right to left.
  std::array<float, kCandidateRoom> candidates_{};
  int candidateCount_ = 0;
  float candidatesFor_ = -1;
  // For each look-ahead step, which of near_ lie alongside the car then (bit k for near_[k]).
  std::array<std::uint64_t, kPlanSteps> alongside_{};
};

}  // namespace brak
