// The autopilot's look-ahead and steering.
#include "autopilot/autopilot.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/pickups.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/widgets.h"

namespace brak {
namespace {

constexpr const char* kAvoided[] = {"Obstacle"};
// What is worth driving through, and how much (an obstacle about to be hit costs 1000 or more):
// the pickups by their rows' worth, and the things that are not pickups but pay to touch.
struct Wanted {
  const char* tag;
  float worth;
};
constexpr Wanted kWanted[] = {{"Ball", 260},
                              // Collect mode: the figures are run over for points.
                              {"Zombie", 150},
                              {"Snowman", 150}};
float worthOf(const GameObject& o) {
  if (const PickupInfo* p = pickupByTag(o.tag())) return p->worth;
  for (const Wanted& w : kWanted)
    if (o.compareTag(w.tag)) return w.worth;
  return 0;
}
constexpr float kCarFront = -2.1f;  // the car's nose, world z (it drives toward -z)
constexpr float kCarRear = 2.1f;
// A plan's bound reckons its drift at once within this |x| of the middle, and is lowered by
// this much (and a millionth of itself) for the rounding of the steps it does not take.
constexpr float kDriftReach = 100;
constexpr float kDriftSlack = 0.01f;
constexpr float kMaxYaw = 0.2f;  // the steering yaw's limit, either way

}  // namespace

// The obstacle's extent in world x and z, from its volume (or its position when it has none).
Autopilot::Span Autopilot::spanOf(const Tracked& t) const {
  GameObject& o = *t.object;
  if (const BoxVolume* v = t.volume ? t.volume : o.get<BoxVolume>()) {
    const auto [c, h, q] = v->worldBox();
    // Unturned, the turned axes below come out as the axes themselves (their zeros signed at
    // most), and the extents as the half extents, to the bit: most volumes are not turned.
    if (q.x == 0 && q.y == 0 && q.z == 0 && std::isfinite(q.w) && std::isfinite(h.x) && std::isfinite(h.y) &&
        std::isfinite(h.z))
      return {c.x - h.x, c.x + h.x, c.z - h.z, c.z + h.z};
    const Vec3 ax = q * Vec3::right(), ay = q * Vec3::up(), az = q * Vec3::forward();
    const float rx = std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z;
    const float rz = std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z;
    return {c.x - rx, c.x + rx, c.z - rz, c.z + rz};
  }
  const Vec3 p = o.transform().position();
  return {p.x - 0.75f, p.x + 0.75f, p.z - 0.75f, p.z + 0.75f};
}

void Autopilot::drive(World& world) {
  const LevelInfo* level = levelInfo(world.sceneName());
  rally_ = level && level->road == RoadKind::Rally;
  const bool winding = level && isWinding(level->road);
  roadHalfWidth_ = winding ? kWindingRoadHalfWidth : kRoadHalfWidth;
  leftWall_ = winding ? kWindingWallFace : kLeftWallFace;
  rightWall_ = winding ? -kWindingWallFace : kRightWallFace;
  Input& input = world.input();
  if (input.getKeyDown(Key::Autopilot)) {
    enabled_ = !enabled_;
    if (!enabled_) hold(world, Side::None);
  }
  showMark(world, enabled_);
  if (!enabled_) return;

  // A new scene took the road and the car with the old one; until both are found, look again
  // twice a second.
  const std::uint64_t frame = world.time().frameCount;
  if (!surveyed_ || ((!road_ || !car_) && frame >= surveyedFrame_ + 30)) survey(world);

  confirmTutorial(world);

  // A start button on screen is tapped, as a player would.
  if (startTapCooldown_ > 0) --startTapCooldown_;
  if (startTapCooldown_ == 0 && shown(startButton_)) {
    input.queuePointer(PointerAction::Kind::Click, 2, "startButton");
    startTapCooldown_ = 30;
  }

  GameObject* car = shown(car_) ? car_.get() : nullptr;
  GameObject* road = road_.get();
  if (!car || !road) {
    if (!leftButton_ && !rightButton_)
      held_ = Side::None;  // the buttons went with the scene
    else
      hold(world, Side::None);
    lastTime_ = -1;
    return;
  }

  // The road's speed, measured from its motion.
  const float roadZ = road->transform().position().z;
  const double now = world.time().time;
  if (lastTime_ >= 0 && now > lastTime_) {
    const float v = static_cast<float>((roadZ - lastRoadZ_) / (now - lastTime_));
    roadSpeed_ = roadSpeed_ * 0.9f + std::max(0.0f, v) * 0.1f;
  }
  lastRoadZ_ = roadZ;
  lastTime_ = now;

  const Transform& t = car->transform();
  const float x = t.position().x;
  const Quat q = t.rotation();
  const float yaw = q.w != 0 ? q.y / q.w : 0;  // the steering yaw, as the controller keeps it
  const float horizon = roadSpeed_ * kPlanSteps * Time::fixedDeltaTime + 8;
  const float v = std::max(roadSpeed_, 5.0f);  // road units per second, as the target takes it
  measure(horizon, v * kLookAhead, v);

  // A wall-tap zone: keep to its side on the approach, then drive onto its wall early enough
  // for the timer to fill, once nothing stands in the way; hold that side until well in.
  float into = 0;
  Ref<GameObject> zone;
  const int side = wallTapZone(into, zone);
  // The ring brings the same segments round again: a zone is done with once left behind.
  if (GameObject* done = committedZone_.get()) {
    const float past = done->transform().position().z;
    if (!done->activeInHierarchy() || past < kWallCommit - 5 || past > kWallHoldUntil) committedZone_.reset();
  }
  if (side != 0 && committedZone_.get() != zone.get() && into >= kWallCommit && into <= kWallLastCommit &&
      !wallSideBlocked(x, side) && !spinStretch() && !wallRideBlocked(side))
    committedZone_ = zone;
  if (side != 0 && committedZone_.get() == zone.get() && into <= kWallHoldUntil) {
    target_ = static_cast<float>(side) * 12;
    hold(world, side > 0 ? Side::Left : Side::Right);
    return;
  }
  lane_ = into <= kWallLastCommit ? static_cast<float>(side) * kWallSideLane : 0;
  target_ = pickTarget(x, roadSpeed_);

  hold(world, chooseSide(x, yaw, target_));
}

void Autopilot::measure(float horizon, float reach, float v) {
  nearCount_ = 0;
  aheadObstacles_.clear();
  aheadPickups_.clear();
  for (const Tracked& t : obstacles_) {
    if (!shown(t.object)) continue;
    const Span s = spanOf(t);
    if (s.zMin > kCarRear) continue;  // gone by
    if (!(s.zMax < kCarFront - horizon) && nearCount_ < static_cast<int>(near_.size()))
      near_[static_cast<std::size_t>(nearCount_++)] = s;
    if (s.zMax < kCarFront - reach) continue;                   // far ahead
    const float t0 = std::max(0.0f, (kCarFront - s.zMax) / v);  // it reaches the nose
    const float t1 = (kCarRear - s.zMin) / v;                   // it leaves the tail
    aheadObstacles_.push_back({s, t0, t1, 1000 / (1 + 4 * t0)});
  }
  for (const Tracked& t : pickups_) {
    if (!shown(t.object)) continue;
    const Span s = spanOf(t);
    if (s.zMin > kCarRear || s.zMax < kCarFront - reach) continue;
    const float t0 = std::max(0.0f, (kCarFront - s.zMax) / v);
    const float t1 = (kCarRear - s.zMin) / v;
    aheadPickups_.push_back({s, t0, t1, t.worth / (1 + t0)});
  }
}

// Looks ahead a short while, step by step, as the controller moves the car: a held side moves it
// by the turn speed and turns it by the rotate speed (yaw clamped to 0.2), and the yaw makes it
// drift by speed × yaw. Each first move is tried with every hold length, followed by steering
// the yaw back to zero and letting go; the side whose best plan ends nearest the target, with
// the least drift left, is held now. Plans that hold the same side share their first steps,
// which are stepped once; an obstacle is only tested at the steps at which it is alongside.
Autopilot::Side Autopilot::chooseSide(float x0, float yaw0, float goal) {
  const float turn = turnSpeed(), rotate = turn / 10;
  if (std::fabs(x0 - goal) < kDeadBand && std::fabs(yaw0) < rotate && nearCount_ == 0) return Side::None;
  const float speed = roadSpeed_ * Time::fixedDeltaTime;  // per physics step
  constexpr int kSteps = kPlanSteps;
  const float dt = Time::fixedDeltaTime;
  const float v = roadSpeed_;
  // How far the road has come at each step. It never comes back (the speed is not negative),
  // so an obstacle is alongside over one run of steps: from the first at which its far end has
  // reached the nose to the last at which its near end has not passed the tail.
  std::array<float, kSteps> along;
  for (int i = 0; i < kSteps; ++i) along[static_cast<std::size_t>(i)] = v * dt * static_cast<float>(i + 1);
  alongside_.fill(0);
  for (int k = 0; k < nearCount_; ++k) {
    const Span& s = near_[static_cast<std::size_t>(k)];
    const auto first =
        std::partition_point(along.begin(), along.end(), [&](float a) { return s.zMax + a < kCarFront; });
    const auto end =
        std::partition_point(first, along.end(), [&](float a) { return !(s.zMin + a > kCarRear); });
    for (auto it = first; it != end; ++it)
      alongside_[static_cast<std::size_t>(it - along.begin())] |= std::uint64_t{1} << k;
  }
  // A hit on the way: an obstacle alongside the car (its footprint widened by the yaw).
  // The walls: touched outside a wall-tap zone they take the car onto them, away from the
  // steering, so the turned footprint keeps a margin from their faces.
  const float offRoad = roadHalfWidth_ + 1.0f;
  const float leftLimit = leftWall_ - kWallMargin, rightLimit = rightWall_ + kWallMargin;
  const std::array<std::uint64_t, kSteps>& alongside = alongside_;
  const Span* near = near_.data();
  // Which of near_ lie alongside the car at any step from each step on.
  std::array<std::uint64_t, kSteps + 1> alongsideFrom;
  alongsideFrom[kSteps] = 0;
  for (int i = kSteps - 1; i >= 0; --i)
    alongsideFrom[static_cast<std::size_t>(i)] =
        alongsideFrom[static_cast<std::size_t>(i) + 1] | alongside[static_cast<std::size_t>(i)];
  auto onWall = [&](float x, float half) {
    return std::fabs(x) > offRoad || x + half > leftLimit || x - half < rightLimit;
  };
  auto hits = [&](float x, float yaw, int step) {
    const float half = kCarBodyHalfWidth + 4.2f * std::fabs(yaw);
    float cost = onWall(x, half) ? 100.0f : 0.0f;
    for (std::uint64_t m = alongside[static_cast<std::size_t>(step)]; m != 0; m &= m - 1) {
      const Span& s = near[std::countr_zero(m)];
      const float gap = std::max({0.0f, s.xMin - x, x - s.xMax});
      if (gap < half) cost += 100 + 50 * (half - gap);
    }
    return cost;
  };
  auto stepOnce = [&](float& x, float& yaw, int side) {
    x += speed * yaw;
    if (side > 0) {
      x += turn;
      yaw = std::min(yaw + rotate, kMaxYaw);
    } else if (side < 0) {
      x -= turn;
      yaw = std::max(yaw - rotate, -kMaxYaw);
    }
  };
  const float towards = goal >= x0 ? 1.0f : -1.0f;
  struct State {
    float x, yaw;
    float overshoot;  // beyond the target, the way the car set out: toward what it avoids
    float danger;
  };
  float best = 1e30f;
  float bar = best - 1e-4f;  // what a plan must cost less than to replace the best
  Side bestSide = Side::None;
  // A plan's cost adds up terms that are never negative, and its overshoot and danger only
  // grow as it goes: once those two alone reach the best cost so far, the plan cannot win.
  auto beaten = [&](const State& s) { return s.overshoot * 2 + s.danger >= bar; };
  // Steps on from `s` at step `from` to the end, unwinding: steer against the yaw until it is
  // (about) zero, then let go. Gives the plan's cost, or none when it is beaten on the way.
  auto finishFrom = [&](State s, int from) {
    for (int i = from; i < kSteps; ++i) {
      const int side = s.yaw > rotate / 2 ? -1 : (s.yaw < -rotate / 2 ? 1 : 0);
      stepOnce(s.x, s.yaw, side);
      s.overshoot = std::max(s.overshoot, (s.x - goal) * towards);
      s.danger += hits(s.x, s.yaw, i);
      if (beaten(s)) return 1e30f;
    }
    return std::fabs(s.x - goal) + std::fabs(s.yaw) * speed * 20 + s.overshoot * 2 + s.danger;
  };
  auto unwind = [&](float yaw) { return yaw > rotate / 2 ? -1 : (yaw < -rotate / 2 ? 1 : 0); };
  // Most plans let go at full yaw (kMaxYaw either way). Unwinding from there takes the same
  // steps whatever the car's x, so they are stepped once, from x 0: how many steps, the yaw
  // left, where the car ends up and how far it goes the way it set out on the way there.
  struct Unwinding {
    int steps = -1;  // -1: not stepped yet
    float yaw = 0, shift = 0, out = -1e30f;
  };
  std::array<Unwinding, 2> fullYaw;  // from +kMaxYaw, from -kMaxYaw
  auto unwindingFrom = [&](float yaw0) -> const Unwinding& {
    Unwinding& u = fullYaw[yaw0 > 0 ? 0 : 1];
    if (u.steps >= 0) return u;
    float x = 0, yaw = yaw0;
    int n = 0;
    for (int side = unwind(yaw); side != 0 && n < kSteps; side = unwind(yaw), ++n) {
      stepOnce(x, yaw, side);
      u.out = std::max(u.out, x * towards);
    }
    u.steps = n;
    u.yaw = yaw;
    u.shift = x;
    return u;
  };
  // The same, once where the plan ends and how far it overshoots, worked out without the hits,
  // show that it cannot win: with the hits met so far they give the least it can cost. The
  // steps are the plan's own until the yaw has settled; from there the car drifts by a fixed
  // step, whose end is reckoned at once, and the bound is lowered by kDriftSlack for the
  // rounding of the steps it skips.
  std::array<float, kSteps> pathX, pathYaw;  // a plan's unwinding, step by step, in `finish`
  auto finish = [&](State s, int from) {
    // A plan that lets go at full yaw is bounded from the unwinding stepped once: where it ends
    // and how far it overshoots, worked out without the hits. Its sums are taken in another
    // order than the plan's own steps, which shifts them by a few float roundings (well under a
    // thousandth within kDriftReach of the middle), so it is lowered by twice kDriftSlack.
    bool bounded = false;
    if (std::fabs(s.yaw) == kMaxYaw && std::fabs(s.x) < kDriftReach) {
      const Unwinding& u = unwindingFrom(s.yaw);
      const float settled = s.x + u.shift;
      if (from + u.steps < kSteps && std::fabs(settled) < kDriftReach) {
        bounded = true;
        const float x = settled + static_cast<float>(kSteps - from - u.steps) * (speed * u.yaw);
        const float over = std::max({s.overshoot, (s.x - goal) * towards + u.out, (x - goal) * towards});
        const float least = std::fabs(x - goal) + over * 2 + s.danger;
        if (least - (2 * kDriftSlack + 1e-5f * std::fabs(least)) >= bar) return 1e30f;
      }
    }
    // Other plans first take a looser bound that needs no steps: from here the car moves at most `reach`,
    // while it unwinds (each step no more than the drift at this yaw and the turn) and then drifts at a
    // settled yaw. It is widened by a thousandth for rounding, and lowered by more than the stepped bound's
    // slack, so that it never rules out a plan that the stepped one keeps.
    if (!bounded) {
      const int left = kSteps - from;
      const float yaw = std::fabs(s.yaw);
      const int unwinding = std::min(left, static_cast<int>(yaw / rotate) + 2);
      const float reach = (static_cast<float>(unwinding) * (speed * yaw + turn) +
                           static_cast<float>(left) * speed * rotate * 0.5f) *
                              1.001f +
                          1e-3f;
      const float off = (s.x - goal) * towards;
      const float loose =
          std::max(0.0f, std::fabs(s.x - goal) - reach) + std::max(s.overshoot, off - reach) * 2 + s.danger;
      if (loose - 2 * kDriftSlack - 1e-5f * std::fabs(loose) >= bar) return 1e30f;
    }
    State end = s;
    float xLow = s.x, xHigh = s.x;  // where the car's middle goes from here
    int i = from;
    for (; i < kSteps; ++i) {
      const int side = end.yaw > rotate / 2 ? -1 : (end.yaw < -rotate / 2 ? 1 : 0);
      if (side == 0) break;
      stepOnce(end.x, end.yaw, side);
      end.overshoot = std::max(end.overshoot, (end.x - goal) * towards);
      xLow = std::min(xLow, end.x);
      xHigh = std::max(xHigh, end.x);
      pathX[static_cast<std::size_t>(i)] = end.x;
      pathYaw[static_cast<std::size_t>(i)] = end.yaw;
    }
    const int unwound = i;
    const bool drifts = i < kSteps;
    if (drifts) {
      if (!(std::fabs(end.x) < kDriftReach)) return finishFrom(s, from);
      const float settledX = end.x;
      end.x += static_cast<float>(kSteps - i) * (speed * end.yaw);
      const float least =
          std::fabs(end.x - goal) + std::max(end.overshoot, (end.x - goal) * towards) * 2 + s.danger;
      if (least - (kDriftSlack + 1e-6f * std::fabs(least)) >= bar) return 1e30f;
      // The drift's own steps, as finishFrom takes them: the yaw no longer changes, and the car
      // moves one way, so the drift's ends bound where it goes.
      end.x = settledX;
      for (; i < kSteps; ++i) end.x += speed * end.yaw;
      end.overshoot = std::max(end.overshoot, (end.x - goal) * towards);
      xLow = std::min(xLow, end.x);
      xHigh = std::max(xHigh, end.x);
    }
    const float least = std::fabs(end.x - goal) + end.overshoot * 2 + s.danger;
    if (least >= bar) return 1e30f;
    // With nothing in reach of the stretch the car covers from here, however turned (it is
    // turned no more than now), no step adds a hit, and the plan costs what it does without
    // them. The tests are the hits' own on the stretch's ends, and a float sum or difference
    // never falls as its terms grow, so they hold at every step between.
    const float widest = kCarBodyHalfWidth + 4.2f * std::fabs(s.yaw);
    const bool wallsClear = std::isfinite(xLow) && std::isfinite(xHigh) && std::isfinite(end.x) &&
                            !(std::fabs(xLow) > offRoad) && !(std::fabs(xHigh) > offRoad) &&
                            !(xHigh + widest > leftLimit) && !(xLow - widest < rightLimit);
    // Otherwise the hits are added up along the way just stepped, in its order, at the steps
    // that can meet something: a wall, or what is alongside. The steps are the plan's own to the
    // bit (the drift's taken again as it took them), so the sum is too. Once the hits and the
    // overshoot at the end alone reach the bar, the plan cannot win.
    auto withHits = [&](bool walls) {
      float danger = s.danger;
      float x = s.x;
      for (int k = from; k < kSteps; ++k) {
        float yaw = end.yaw;
        if (k < unwound) {
          x = pathX[static_cast<std::size_t>(k)];
          yaw = pathYaw[static_cast<std::size_t>(k)];
        } else {
          x += speed * yaw;
        }
        if (alongside[static_cast<std::size_t>(k)] == 0 &&
            !(walls && onWall(x, kCarBodyHalfWidth + 4.2f * std::fabs(yaw))))
          continue;
        danger += hits(x, yaw, k);
        if (end.overshoot * 2 + danger >= bar) return 1e30f;
      }
      return std::fabs(end.x - goal) + std::fabs(end.yaw) * speed * 20 + end.overshoot * 2 + danger;
    };
    if (!wallsClear) return withHits(true);
    for (std::uint64_t m = alongsideFrom[static_cast<std::size_t>(from)]; m != 0; m &= m - 1) {
      const Span& o = near[std::countr_zero(m)];
      if (!(o.xMin - xHigh >= widest) && !(xLow - o.xMax >= widest)) return withHits(false);
    }
    return std::fabs(end.x - goal) + std::fabs(end.yaw) * speed * 20 + end.overshoot * 2 + s.danger;
  };
  // Plans that wait before they move (tried last, below) all take the side that straightens up
  // now.
  const int now = unwind(yaw0);
  const Side waitSide = now > 0 ? Side::Left : (now < 0 ? Side::Right : Side::None);
  // The plans are tried in a fixed order, and one replaces the best only when it is cheaper by
  // more than 1e-4, so the order decides between near ties. What is returned is the side of the
  // last plan that replaced the best: once the best's side is that of every plan still to come,
  // it is the answer, and those plans need not be costed.
  for (int first : {0, 1, -1}) {
    const Side side = first > 0 ? Side::Left : (first < 0 ? Side::Right : Side::None);
    const bool restTakeIt = first < 0 && waitSide == Side::Right;
    State held{x0, yaw0, 0, 0};  // after `hold` steps of holding `first`
    for (int hold = 1; hold <= kSteps; hold += (first == 0 ? kSteps : 1)) {
      stepOnce(held.x, held.yaw, first);
      held.overshoot = std::max(held.overshoot, (held.x - goal) * towards);
      held.danger += hits(held.x, held.yaw, hold - 1);
      if (beaten(held)) break;  // and so is every longer hold of this side
      const float cost = finish(held, hold);
      if (cost < bar) {
        if (restTakeIt) return side;
        best = cost;
        bar = best - 1e-4f;
        bestSide = side;
      }
    }
  }
  if (bestSide == waitSide) return bestSide;
  // Plans that wait before they move: straighten up (as `finish` does) for a while, then hold a
  // side. They find the way between two obstacles whose gaps lie on opposite sides, where
  // moving now meets the first and keeping on meets the second. Only their first step is taken,
  // so the first of them that beats the best decides.
  State waited{x0, yaw0, 0, 0};  // after `waitedSteps` steps of waiting, shared by the waits
  int waitedSteps = 0;
  for (int delay : kWaitSteps) {
    bool lost = false;
    for (; waitedSteps < delay && !lost; ++waitedSteps) {
      stepOnce(waited.x, waited.yaw, unwind(waited.yaw));
      waited.overshoot = std::max(waited.overshoot, (waited.x - goal) * towards);
      waited.danger += hits(waited.x, waited.yaw, waitedSteps);
      lost = beaten(waited);
    }
    if (lost) break;  // a longer wait only adds to it
    for (int first : {1, -1}) {
      State held = waited;
      for (int hold = delay + 1; hold <= kSteps; ++hold) {
        stepOnce(held.x, held.yaw, first);
        held.overshoot = std::max(held.overshoot, (held.x - goal) * towards);
        held.danger += hits(held.x, held.yaw, hold - 1);
        if (beaten(held)) break;
        if (finish(held, hold) < bar) return waitSide;
      }
    }
  }
  return bestSide;
}

int Autopilot::wallTapZone(float& into, Ref<GameObject>& zone) const {
  for (const Ref<GameObject>& r : wallTaps_) {
    if (!shown(r)) continue;
    // The road comes toward +z: the car is this far past the segment's origin.
    const float past = r->transform().position().z;
    if (past < kWallApproach || past > kWallHoldUntil) continue;
    into = past;
    zone = r;
    return r->compareTag("Wall Tap Left") ? 1 : -1;
  }
  return 0;
}

bool Autopilot::wallRideBlocked(int side) const {
  const float face = side > 0 ? leftWall_ : rightWall_;
  for (const Tracked& t : obstacles_) {
    if (!shown(t.object)) continue;
    const Span s = spanOf(t);
    if (s.zMin > kCarRear || s.zMax < kCarFront - kWallRideReach) continue;
    if (side > 0 ? s.xMax > face - kWallRideBand : s.xMin < face + kWallRideBand) return true;
  }
  return false;
}

bool Autopilot::spinStretch() const {
  for (const Tracked& t : pickups_)
    if (t.object && t.object->compareTag(pickupInfo(PickupKind::Turn360).tag) && shown(t.object) &&
        spanOf(t).zMin < kCarRear)
      return true;
  return false;
}

bool Autopilot::wallSideBlocked(float x, int side) const {
  const float wall = static_cast<float>(side) * 12;
  const float lo = std::min(x, wall) - kCarHalfWidth, hi = std::max(x, wall) + kCarHalfWidth;
  const float ahead = std::max(roadSpeed_, 5.0f) * 0.6f;  // about the time it takes to get there
  for (int k = 0; k < nearCount_; ++k) {
    const Span& s = near_[static_cast<std::size_t>(k)];
    if (s.zMin > kCarRear || s.zMax < kCarFront - ahead) continue;
    if (s.xMax > lo && s.xMin < hi) return true;
  }
  return false;
}

void Autopilot::survey(World& world) {
  surveyed_ = true;
  surveyedFrame_ = world.time().frameCount;
  car_ = Ref<GameObject>(world.findWithTag("Player"));
  road_ = Ref<GameObject>(world.findWithTag("MainRoad"));
  startButton_ = Ref<GameObject>(world.find("startButton"));
  leftButton_ = Ref<GameObject>(world.find("LeftButton"));
  rightButton_ = Ref<GameObject>(world.find("RightButton"));
  obstacles_.clear();
  pickups_.clear();
  wallTaps_.clear();
  committedZone_.reset();
  okTutorial_.reset();
  world.forEachObject([&](GameObject& o) {
    if (o.name() == "okTutorialButton") okTutorial_ = Ref<GameObject>(&o);
    for (const char* tag : kAvoided)
      if (o.compareTag(tag)) obstacles_.push_back({Ref<GameObject>(&o), o.get<BoxVolume>(), 0});
    if (const float worth = worthOf(o); worth > 0)
      pickups_.push_back({Ref<GameObject>(&o), o.get<BoxVolume>(), worth});
    if (o.compareTag("Wall Tap Left") || o.compareTag("Wall Tap Right")) wallTaps_.emplace_back(&o);
  });
  aheadObstacles_.reserve(obstacles_.size());
  aheadPickups_.reserve(pickups_.size());
  obstaclesLeft_.reserve(obstacles_.size());
  obstaclesRight_.reserve(obstacles_.size());
  pickupsLeft_.reserve(pickups_.size());
  pickupsRight_.reserve(pickups_.size());
}

void Autopilot::confirmTutorial(World& world) {
  if (!shown(okTutorial_)) {
    tutorialSince_ = -1;
    return;
  }
  const double now = world.time().realtimeSinceStartup;
  if (tutorialSince_ < 0) tutorialSince_ = now;
  if (now - tutorialSince_ >= kTutorialReadSeconds) {
    world.input().queuePointer(PointerAction::Kind::Click, 2, "okTutorialButton");
    tutorialSince_ = -1;
  }
}

void Autopilot::showMark(World& world, bool on) {
  if (!mark_ && !on) return;
  if (!mark_) {
    GameObject& root = world.create("AutopilotCanvas");
    root.add<Canvas>().sortingOrder = 100;
    world.keepAcrossLoads(root);
    GameObject& box = world.create("AutopilotMark", &root);
    Image& back = box.add<Image>();
    back.color = Color{0, 0, 0, 0.45f};
    back.anchorMin = back.anchorMax = {0, 0};
    back.pivot = {0, 0};
    // In the corner, below the menus' bottom buttons (from 40 px up) and the frame-rate read-out.
    back.anchoredPosition = {6, 6};
    back.sizeDelta = {180, 32};
    GameObject& text = world.create("AutopilotText", &box);
    Label& label = text.add<Label>();
    label.fill();
    label.fontSize = 26;
    label.color = Color{1, 0.85f, 0.3f, 1};
    label.text = "Autopilot";
    label.setKey("autopilot");
    mark_ = Ref<GameObject>(&root);
  }
  if (mark_->activeSelf() != on) mark_->setActive(on);
}

float Autopilot::pickTarget(float carX, float roadSpeed) {
  const float v = std::max(roadSpeed, 5.0f);              // road units per second
  const float slow = turnSpeed() / Time::fixedDeltaTime;  // sideways units per second
  const float fast = slow + v * 0.2f;

  // Candidates across the road. The car is taken to slide toward a candidate at kLateralSpeed
  // after a short delay; a candidate pays for every obstacle that is alongside the car's path
  // while the obstacle goes by (the sooner, the more), then a little for the distance, for
  // leaving the middle and for changing its mind. What lies within reach was measured once.
  float best = target_;
  float bestCost = 1e30f;
  float keepCost = 1e30f;  // the cost of the present target
  // The most that the pickups could pay back, all taken at once, on the way to a candidate left
  // of the car (c > carX) and to one right of it: the path starts at carX, so what lies beyond
  // reach on the other side is never taken.
  float payBackLeft = 0, payBackRight = 0;
  for (const Ahead& p : aheadPickups_) {
    if (!(carX - p.span.xMax >= 0.8f)) payBackLeft += p.weight;
    if (!(p.span.xMin - carX >= 0.8f)) payBackRight += p.weight;
  }
  // For the same reason the obstacles and pickups that a candidate on each side may meet are
  // listed once, in their order: those beyond reach on the other side are left out.
  auto onEachSide = [carX](const std::vector<Ahead>& all, float reach, std::vector<const Ahead*>& left,
                           std::vector<const Ahead*>& right) {
    left.clear();
    right.clear();
    for (const Ahead& a : all) {
      if (!(carX - a.span.xMax >= reach)) left.push_back(&a);
      if (!(a.span.xMin - carX >= reach)) right.push_back(&a);
    }
  };
  onEachSide(aheadObstacles_, kCarHalfWidth, obstaclesLeft_, obstaclesRight_);
  onEachSide(aheadPickups_, 0.8f, pickupsLeft_, pickupsRight_);
  // The candidates, as a scan from the right to the left steps them. They are costed from the
  // present target outward, first to its left and then to its right: its cost is wanted anyway
  // and is often the best or near it, so that the bounds below pass over more of the others.
  // Where costs are equal the first in the scan's order is picked, as the scan would.
  // They are the same for the same road, so they are stepped again only when it changes.
  if (!(candidatesFor_ == roadHalfWidth_)) {
    candidatesFor_ = roadHalfWidth_;
    candidateCount_ = 0;
    for (float c = -roadHalfWidth_;
         c <= roadHalfWidth_ + 1e-3f && candidateCount_ < static_cast<int>(kCandidateRoom); c += 0.25f)
      candidates_[static_cast<std::size_t>(candidateCount_++)] = c;
  }
  const std::array<float, kCandidateRoom>& candidates = candidates_;
  const int count = candidateCount_;
  int from = 0;
  if (std::isfinite(target_))
    from = static_cast<int>(
        std::clamp(std::round((target_ + roadHalfWidth_) * 4), 0.0f, static_cast<float>(count - 1)));
  int bestIndex = count;  // in the scan's order
  // The present target's candidate, the one that is always costed.
  int keptIndex = -1;
  for (int k = std::max(0, from - 1); k <= std::min(count - 1, from + 1); ++k)
    if (std::fabs(candidates[static_cast<std::size_t>(k)] - target_) < 0.125f) keptIndex = k;
  // Beyond the car, the middle, the present target and the lane, every term of a candidate's
  // least cost only grows the farther out it lies (by 0.15 a candidate, far more than the
  // roundings of its bound): once one there cannot win, no candidate beyond it can.
  const float outLeft = std::max({carX, 0.0f, target_, lane_ != 0 ? lane_ : carX});
  const float outRight = std::min({carX, 0.0f, target_, lane_ != 0 ? lane_ : carX});
  int up = from, down = from - 1;
  while (up < count || down >= 0) {
    const int index = up < count ? up++ : down--;
    const float c = candidates[static_cast<std::size_t>(index)];
    float cost = std::fabs(c - carX) * 0.3f + std::fabs(c) * 0.1f + std::fabs(c - target_) * 0.2f;
    const float dir = c > carX ? 1.0f : -1.0f;
    const float gap = std::fabs(c - carX);
    // How far toward the candidate the car may have got after t seconds: at least the turn
    // speed's worth, at most that plus the drift at full yaw. Between the two is where it may be.
    auto moved = [&](float t, float lateral) { return std::min(gap, lateral * t); };
    // A car that is on the candidate and straight again before an obstacle comes alongside takes
    // only its straight width; one still on its way may be turned at full yaw.
    const float settledAfter = gap / slow + kSettleSeconds;
    float hitCost = 0;
    // The car's middle stays between carX and the candidate (the far end rounded as a and b
    // are), so what lies beyond reach of that stretch on either side is passed over unread.
    const float nearEnd = carX, farEnd = carX + dir * gap;
    const float lo = std::min(nearEnd, farEnd), hi = std::max(nearEnd, farEnd);
    // A candidate that hits something takes no pay-back, so its cost is at least what it has
    // so far plus the lane's pull: once that is no better than the best, it cannot be picked,
    // and the rest of its hits are not worked out (unless it is the present target, whose cost
    // is wanted as it is).
    const float laneCost = lane_ != 0 ? std::fabs(c - lane_) * 4 : 0.0f;
    const bool kept = std::fabs(c - target_) < 0.125f;
    // Hits only add to the cost, and pickups take off no more than payBack: a candidate that
    // could not beat the best even so is not looked at further (the present target always is).
    // The bound is lowered by far more than the roundings of the sums it stands for.
    if (!kept) {
      const float payBack = c > carX ? payBackLeft : payBackRight;
      const float least = cost - payBack + laneCost;
      if (least - (1e-5f * (std::fabs(cost) + payBack + laneCost) + 1e-4f) >= bestCost) {
        if (index >= from && index > keptIndex && c > carX && c >= outLeft) up = count;
        if (index < from && (keptIndex < 0 || index < keptIndex) && c <= outRight) down = -1;
        continue;
      }
    }
    bool beaten = false;
    // Of its side's lists, only the stretch's far end can leave something out (its near end is
    // carX, which the lists were made with).
    const bool toLeft = c > carX;
    for (const Ahead* on : toLeft ? obstaclesLeft_ : obstaclesRight_) {
      const Ahead& o = *on;
      if (toLeft ? o.span.xMin - hi >= kCarHalfWidth : lo - o.span.xMax >= kCarHalfWidth) continue;
      const float a = carX + dir * moved(o.t0, slow);
      const float b = carX + dir * moved(o.t1, fast);
      // The closest the car's middle comes to the obstacle while it goes by; nearer than the
      // car's half width is a hit, and the deeper, the worse.
      const float clearance = std::max({0.0f, o.span.xMin - std::max(a, b), std::min(a, b) - o.span.xMax});
      const float half = o.t0 >= settledAfter ? kCarStraightHalfWidth : kCarHalfWidth;
      if (clearance < half) {
        hitCost += o.weight * (1 + 2 * (half - clearance));
        const float least = lane_ != 0 ? (cost + hitCost) + laneCost : cost + hitCost;
        if (!kept && !(least < bestCost) && !(least == bestCost && index < bestIndex)) {
          beaten = true;
          break;
        }
      }
    }
    if (beaten) continue;
    cost += hitCost;
    // Things worth taking, alongside the path the same way, pay back, but never on a path that
    // meets an obstacle: no pickup is worth a crash. The approach to a wall-tap zone pulls
    // toward the wall's side.
    if (hitCost == 0)
      for (const Ahead* on : toLeft ? pickupsLeft_ : pickupsRight_) {
        const Ahead& p = *on;
        if (toLeft ? p.span.xMin - hi >= 0.8f : lo - p.span.xMax >= 0.8f) continue;
        const float a = carX + dir * moved(p.t0, slow);
        const float b = carX + dir * moved(p.t1, fast);
        const float clearance = std::max({0.0f, p.span.xMin - std::max(a, b), std::min(a, b) - p.span.xMax});
        if (clearance < 0.8f) cost -= p.weight;
      }
    if (lane_ != 0) cost += laneCost;
    if (kept) keepCost = cost;
    if (cost < bestCost || (cost == bestCost && index < bestIndex)) {
      bestCost = cost;
      best = c;
      bestIndex = index;
    }
  }
  // A new target must be clearly better: flip-flopping between two gaps hits what is between.
  return bestCost < keepCost - 0.3f * std::fabs(keepCost) - 1 ? best : target_;
}

void Autopilot::hold(World& world, Side side) {
  if (side == held_) return;
  Input& input = world.input();
  // A button that is not shown (before the run, after the crash) gets no pointer action.
  auto press = [&](const char* button, int pointer, PointerAction::Kind kind) {
    const Ref<GameObject>& b = pointer == 0 ? leftButton_ : rightButton_;
    if (shown(b)) input.queuePointer(kind, pointer, button);
  };
  // Release first, then press: the same hand-over a player's thumbs make.
  if (held_ == Side::Left) {
    press("LeftButton", 0, PointerAction::Kind::Up);
    input.queueKey(Key::A, false);
  } else if (held_ == Side::Right) {
    press("RightButton", 1, PointerAction::Kind::Up);
    input.queueKey(Key::D, false);
  }
  if (side == Side::Left) {
    press("LeftButton", 0, PointerAction::Kind::Down);
    input.queueKey(Key::A, true);
  } else if (side == Side::Right) {
    press("RightButton", 1, PointerAction::Kind::Down);
    input.queueKey(Key::D, true);
  }
  held_ = side;
}

}  // namespace brak
