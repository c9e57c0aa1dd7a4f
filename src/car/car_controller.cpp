// The shared steps of both car controllers.
//
// Sections: helpers, creation and subscriptions, scene start, shield, physics step, steering and
// gears, every frame, after the frame, contacts, manoeuvres.
#include "car/car_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "car/car_controller_keyboard.h"
#include "car/car_controller_mobile.h"
#include "core/accessibility.h"
#include "core/keys.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "services/sound_manager.h"

namespace brak {
namespace {

// Either manager can be absent, so callers test the pointer before using it.
GameManager* gm() { return GameManager::instance.get(); }
SoundManager* sound() { return SoundManager::instance.get(); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void remapAll(const RefMap& m, std::vector<GameObject*>& list) {
  for (GameObject*& o : list) m(o);
}

}  // namespace

// With both variants disabled only the keyboard one is asked whether it drove, because the touch
// variant is the fallback. A car without the touch variant returns the keyboard pointer, which may
// itself be null.
CarController* activeCarController(GameObject& car) {
  auto* touch = car.get<CarControllerMobile>();
  auto* keys = car.get<CarControllerKeyboard>();
  if (touch && touch->enabled()) return touch;
  if (keys && keys->enabled()) return keys;
  if (keys && keys->drove()) return keys;
  return touch ? static_cast<CarController*>(touch) : keys;
}

void nameCarSteering(Input& input) {
  input.nameSteering(CarController::Tags::LeftButton, CarController::Tags::RightButton,
                     CarController::kSteeringAxis);
}

Transform* findMainCamera(World& world) {
  if (GameObject* o = world.findWithTag("MainCamera")) return &o->transform();
  Transform* found = nullptr;
  // The walk is not cut short at a match, so the test of found keeps the first camera and skips
  // the rest. Hidden objects and cameras that draw into a texture do not count.
  world.forEachObject([&](GameObject& o) {
    if (found || !o.activeInHierarchy()) return;
    if (auto* c = o.get<Camera>(); c && c->targetTexture.empty()) found = &o.transform();
  });
  return found;
}

// ---- creation and subscriptions -------------------------------------------------------------

void CarController::OnCreate() {
  if (!enabled()) return;
  const LevelInfo* level = levelInfo(world().sceneName());
  windingRoad = level && isWinding(level->road);
  rallyRoad = level && level->road == RoadKind::Rally;
  GameManager* g = gm();
  if (g) smokesSub_ = g->OnActivateSmokes.subscribe([this] { ActivateSmokes(); });
  if (isTouchVariant() && windingRoad && !smokes.empty() && smokes[0] && smokes[0]->activeSelf())
    ActivateSmokes();
  if (g) {
    exhaustOnSub_ = g->OnActivateExhaust.subscribe([this] { ActivateExhaustFlames(); });
    exhaustOffSub_ = g->OnDeactivateExhaust.subscribe([this] { DeactivateExhaustFlames(); });
  }
  if (SoundManager* s = sound()) s->SetEngineType(engineType);
}

void CarController::OnEnable() {
  GameManager* g = gm();
  // The test prevents a second subscription while one is still held, which would run CheckShield
  // twice for each event.
  if (g && !shieldSub_) shieldSub_ = g->OnCheckShield.subscribe([this] { CheckShield(); });
}

// A car that stops driving (a crash) leaves the picture framed as the camera stands.
void CarController::OnDisable() {
  unsubscribeAll();
  if (Camera* view = view_.get()) view->viewOffset = {};
}

// A car destroyed while hidden never heard OnDisable after its creation's subscriptions.
void CarController::OnDestroy() { unsubscribeAll(); }

// Runs from both OnDisable and OnDestroy, so one car can pass through it twice. Without a manager
// there is no event to leave, and the handles are simply cleared.
void CarController::unsubscribeAll() {
  GameManager* g = gm();
  if (!g) {
    smokesSub_ = exhaustOnSub_ = exhaustOffSub_ = shieldSub_ = Subscription{};
    return;
  }
  g->OnActivateSmokes.unsubscribe(smokesSub_);
  g->OnActivateExhaust.unsubscribe(exhaustOnSub_);
  g->OnDeactivateExhaust.unsubscribe(exhaustOffSub_);
  g->OnCheckShield.unsubscribe(shieldSub_);
}

void CarController::OnRemap(const RefMap& m) {
  m(propeller);
  m(chassis);
  m(shieldEffect);
  m(carCollider);
  m(speedText);
  remapAll(m, frontWheels);
  remapAll(m, wheels);
  remapAll(m, smokes);
  remapAll(m, exhaustFlameFx);
  // A copy starts with no subscriptions of its own.
  smokesSub_ = exhaustOnSub_ = exhaustOffSub_ = shieldSub_ = Subscription{};
  view_.reset();
}

// ---- scene start ----------------------------------------------------------------------------

void CarController::OnSceneStart() {
  drove_ = true;
  GameObject* roadObject = world().findWithTag(Tags::MainRoad);
  road = roadObject ? &roadObject->transform() : nullptr;
  if (!road) logLine("car: no object tagged MainRoad; the road will not move");
  carCollider = gameObject().get<BoxVolume>();
  if (!carCollider) logLine("car: the car carries no box volume; no wall-tap ray");
  sidewayPlatform = &transform();
  sidewayPlayformPosition = sidewayPlatform->localPosition();
  carRotation = sidewayPlatform->localRotation();

  startSpeeds(rallyRoad, carSpeed, maxSpeed);
  gear = 1;
  wAngleCorrection = 0;
  turnSpeed = carSpeed / 3;
  rotateSpeed = carSpeed / 3 / 10;
  onSceneStartSpeeds();
  acceleration = (maxSpeed - carSpeed) * 0.001f;
  isMayMove = true;
  camera_ = findMainCamera(world());
  cameraPosition = camera_ ? camera_->position() : Vec3{};
  cameraRotation = camera_ ? camera_->rotation() : Quat::identity();
  view_ = Ref<Camera>(camera_ ? camera_->gameObject().get<Camera>() : nullptr);
  aimingCamera_ = false;
  isLockWheels = false;
  steeringAssist = accessOn(world().store(), AccessOption::SteeringAssist);
  CheckShield();
  if (SoundManager* s = sound()) s->SetAccelerationPitch(maxSpeed, carSpeed, acceleration, 0);
}

// ---- shield ---------------------------------------------------------------------------------

void CarController::CheckShield() {
  Store& store = world().store();
  const bool owned = store.getInt(keys::kHasShield) == 1;
  const bool lent = store.getInt(keys::kTempShield) == 1 && !rallyRoad;
  if (!owned && !lent) return;
  setActive(shieldEffect, true);
  if (GameManager* g = gm()) g->SetHasShield(true);
}

void CarController::ActivateSmokes() {
  // Flips each smoke by its own state rather than switching all on. Turn360 relies on this by
  // calling it once at the start and once at the end.
  for (GameObject* s : smokes)
    if (s) s->setActive(!s->activeSelf());
}

void CarController::ActivateExhaustFlames() {
  for (GameObject* f : exhaustFlameFx) setActive(f, true);
}

void CarController::DeactivateExhaustFlames() {
  for (GameObject* f : exhaustFlameFx) setActive(f, false);
}

// ---- physics step ---------------------------------------------------------------------------

void CarController::OnPhysicsStep() {
  frontWheelTidyUp();
  GameManager* g = gm();
  if (g && g->isGameStarted) {
    if (road) road->translate({0, 0, carSpeed});
    if (isMayMove) {
      // The car drifts the way it is turned, even with no side steered.
      sidewayPlatform->translate({carSpeed * carRotation.y, 0, 0});
      wAngleCorrection = 0;
      SteeringAndAcceleration();
      if (steeringAssist && !steeringHeld()) StraightenStep();
    }
  } else if (!windingRoad) {
    // Before the start the road rolls slowly under the standing car.
    if (road) road->translate({0, 0, 0.2f});
  }
  smokeOrientation();
}

void CarController::frontWheelTidyUp() {
  if (wheels.empty()) return;
  for (GameObject* w : frontWheels) {
    if (!w) continue;
    Quat q = w->transform().rotation();
    // Dropping one component leaves the quaternion shorter than unit length, hence the normalising
    // before it is set.
    q.z = 0;
    w->transform().setRotation(q.normalized());
  }
}

void CarController::smokeOrientation() {
  smokeRotation = {carRotation.x, -carRotation.y, carRotation.z, carRotation.w};
  for (GameObject* s : smokes)
    if (s) s->transform().setLocalRotation(smokeRotation.normalized());
}

// ---- steering and gears ---------------------------------------------------------------------

void CarController::LeftStep() {
  if (world().timeScale() == 0) return;
  Vec3 p = sidewayPlatform->localPosition();
  // Left is +x, matching the positive leftBorder.
  p.x += turnSpeed;
  sidewayPlatform->setLocalPosition(p);
  sidewayPlayformPosition = p;
  // This is a quaternion component, not an angle. carRotation itself stays unnormalised, so equal
  // steps add up evenly: at 0.02 a step the limit of 0.2 is reached from 0 in ten steps. With w at
  // 1 that limit is a yaw of about 22.6 degrees. OnPhysicsStep also uses this value for the
  // sideways drift.
  carRotation.y += rotateSpeed;
  wAngleCorrection = 0.01f;
  carRotation.y = std::clamp(carRotation.y, -0.2f, 0.2f);
  sidewayPlatform->setLocalRotation(carRotation.normalized());
}

void CarController::RightStep() {
  if (world().timeScale() == 0) return;
  Vec3 p = sidewayPlatform->localPosition();
  p.x -= turnSpeed;
  sidewayPlatform->setLocalPosition(p);
  sidewayPlayformPosition = p;
  carRotation.y -= rotateSpeed;
  wAngleCorrection = -0.01f;
  carRotation.y = std::clamp(carRotation.y, -0.2f, 0.2f);
  sidewayPlatform->setLocalRotation(carRotation.normalized());
}

void CarController::StraightenStep() {
  // The steps turn the heading by moving the rotation's y with its w left as it was, so the
  // heading is 2 atan(y / w); the assist's step is taken in degrees and put back the same way.
  const float w = carRotation.w;
  if (carRotation.y == 0 || std::fabs(w) < 1e-6f) return;
  constexpr float kRadiansPerDegree = 3.14159265f / 180;
  const float heading = 2 * std::atan(carRotation.y / w);
  const float turn = kAssistReturnDegreesPerSecond * kRadiansPerDegree * Time::fixedDeltaTime;
  const float to = std::fabs(heading) <= turn ? 0.0f : heading - std::copysign(turn, heading);
  carRotation.y = w * std::tan(to / 2);
  sidewayPlatform->setLocalRotation(carRotation.normalized());
}

void CarController::GearLogic() {
  // The speed is added below without a clamp, so the last step may pass maxSpeed by less than one
  // acceleration; from then on nothing is added.
  if (carSpeed >= maxSpeed) {
    acceleration = 0;
    return;
  }
  // Six gears: each one takes an equal share of the range above 0.5 (the touch divisor 6 leaves
  // gear 1 the first sixth; the keyboard's 5 shifts at once).
  if ((maxSpeed - carSpeed) < (maxSpeed - 0.5f) * (6 - gear) / gearDivisor()) {
    // With maxSpeed 1.7 and divisor 6, gear 1 ends when less than 1.0 is left, above speed 0.7,
    // and gear 2 above 0.9. With divisor 5, gear 1 ends just above 0.5. At gear 6 the threshold is
    // 0, so no seventh gear follows.
    gear += 1;
    // The mean of the old acceleration and a thousandth of the range left: 0.0012 with 1.0 left
    // becomes 0.0011. It then stays constant until the next gear.
    acceleration = ((maxSpeed - carSpeed) * 0.001f + acceleration) * 0.5f;
    if (SoundManager* s = sound()) {
      s->PlayButtonSound(turboBlow);
      s->PlayExhaustSound();
    }
    // Off and then on, so flames still showing from the last gear change are hidden and shown
    // anew.
    DeactivateExhaustFlames();
    ActivateExhaustFlames();
    if (SoundManager* s = sound()) {
      s->SetAccelerationPitch(maxSpeed, 0.5f, acceleration, 0.01f);
      if (gear == 6) s->AccelerationLoop();
    }
  }
  carSpeed += acceleration;
}

// ---- every frame ----------------------------------------------------------------------------

void CarController::OnFrame() {
  // wheelSpin turns by frame and not by elapsed time, so a pause has to be caught here or the
  // wheels would keep turning.
  if (world().timeScale() == 0) return;
  GameManager* g = gm();
  if (!isLockWheels) {
    if (g && g->isWallTapStage) {
      wheelAnimation(-0.1f, 1.0f);
      wallTapRay();
    } else {
      // A body yaw component of 0.2 gives -0.18, which is cut to -0.11; on the wall the same yaw
      // gives only -0.02.
      wheelAnimation(-0.9f, 0.11f);
    }
  }
  wheelSpin();
  if (speedText) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "SPEED: %ld", std::lround(carSpeed * speedReadoutFactor()));
    if (speedText->text != buf) speedText->text = buf;
  }
}

// Builds one world rotation for the front wheels: the roll from the first wheel's x, the w from
// the body, and a y that is a share of the body's yaw less the steering correction.
void CarController::wheelAnimation(float factor, float clampTo) {
  if (wheels.empty() || !wheels[0]) return;
  const Quat body = transform().rotation();
  fWheelsAngle = body;
  fWheelsAngle.x = wheels[0]->transform().rotation().x;
  fWheelsAngle.y = body.y * factor - wAngleCorrection;
  for (GameObject* w : frontWheels) {
    if (!w) continue;
    fWheelsAngle.y = std::clamp(fWheelsAngle.y, -clampTo, clampTo);
    fWheelsAngle.z = 0;
    w->transform().setRotation(Quat{fWheelsAngle.x, fWheelsAngle.y, 0, fWheelsAngle.w}.normalized());
  }
}

void CarController::wheelSpin() {
  // 500 degrees a frame, not a second: the blur reads as speed at any frame rate.
  static const Quat kSpin = Quat::euler({500, 0, 0});
  for (GameObject* w : wheels)
    if (w) w->transform().rotateBy(kSpin);
}

void CarController::wallTapRay() {
  if (!carCollider) return;
  Physics* physics = world().service<Physics>();
  if (!physics) return;
  const Vec3 forward = transform().forward();
  // For a box centred on the car the ray starts half a unit inside its front face: a depth of 4
  // puts it 1.5 ahead.
  rayOrigin = transform().position() + forward * ((carCollider->size.z - 1) / 2);
  RayHit hit;
  if (physics->raycast(rayOrigin, forward, hit) && hit.isTrigger && hit.distance <= 0.27f) {
    // Steering stays off until TranslateFromWall or Turn360 gives it back at its end.
    isMayMove = false;
    if (GameManager* g = gm()) g->StartWallTapTimer();
  }
}

// ---- after the frame ------------------------------------------------------------------------

void CarController::OnAfterFrame() {
  if (!camera_) return;
  // Framed afresh each frame: a frame that needs no shift shows the camera as it stands.
  if (Camera* view = view_.get()) view->viewOffset = {};
  if (!windingRoad) {
    aimCameraAtWallRide();
    // Only while the camera is at home: a wall ride's view is aimed at the car already.
    if (!aimingCamera_ && std::fabs(camera_->position().x - cameraPosition.x) < 1e-4f) keepCarInView();
    return;
  }
  camera_->setPosition({transform().position().x / 3, cameraPosition.y, cameraPosition.z});
  keepCarInView();
}

void CarController::keepCarInView() {
  Camera* cam = view_.get();
  if (!cam || !carCollider) return;
  const Vec2 screen = Canvas::screenSize();
  if (!(screen.x > 2 * kViewMargin) || !(screen.y > 0)) return;
  // A point at depth z in front of the camera shows `f * halfH / z` pixels off the middle per
  // unit of its camera-space x; seeing from d further along world x moves that x by -d * right.x.
  // So each corner of the body bounds the shift from both sides; the shift nearest to nothing
  // within all those bounds is taken.
  constexpr float kDeg = 3.14159265358979f / 180.0f;
  const float halfH = screen.y * 0.5f;
  const float f = 1.0f / std::tan(cam->verticalFov(screen.x / screen.y) * 0.5f * kDeg);
  const float rightX = camera_->right().x;  // the camera's right along world x (-1 looking toward -z)
  if (std::fabs(rightX) < 0.5f) return;     // a camera turned aside: not the winding roads' view
  const float reach = (screen.x * 0.5f - kViewMargin) / (f * halfH);  // camera-space x per unit depth
  float lowest = -1e30f, highest = 1e30f;                             // bounds on the shift in camera-space x
  const Vec3 half = carCollider->size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner{carCollider->center.x + (i & 1 ? half.x : -half.x),
                      carCollider->center.y + (i & 2 ? half.y : -half.y),
                      carCollider->center.z + (i & 4 ? half.z : -half.z)};
    const Vec3 local = camera_->inverseTransformPoint(transform().transformPoint(corner));
    if (local.z < cam->nearClipPlane) continue;
    // -reach * z <= local.x + shift <= reach * z
    lowest = std::max(lowest, -reach * local.z - local.x);
    highest = std::min(highest, reach * local.z - local.x);
  }
  if (lowest <= -1e29f) return;
  const float shift = lowest > highest ? (lowest + highest) / 2 : std::clamp(0.0f, lowest, highest);
  if (shift == 0) return;
  // Camera-space x grows by -d * right.x when the view moves by d along world x.
  cam->viewOffset = {-shift / rightX, 0, 0};
}

void CarController::aimCameraAtWallRide() {
  // The wall ride's camera stands 7.18 to the side of its home.
  constexpr float kRideSide = 7.18f;
  const Vec3 c = camera_->position();
  // How far the ride has taken the camera, from 0 at home to 1 at the full side distance; 3.59
  // away gives 0.5.
  const float share = std::clamp(std::fabs(c.x - cameraPosition.x) / kRideSide, 0.0f, 1.0f);
  if (share < 1e-4f) {
    // Home again: the camera looks as it did before the ride, and is left alone from then on.
    if (aimingCamera_) camera_->setRotation(cameraRotation);
    aimingCamera_ = false;
    return;
  }
  // Read only on the first frame of a ride. Later frames would read a camera that is already
  // turned, and the home direction would creep.
  if (!aimingCamera_) cameraRotation = camera_->rotation();  // how it looked before the ride
  aimingCamera_ = true;
  constexpr float kDegrees = 180.0f / 3.14159265f;
  // Pitch (down) and yaw of a direction, in the Euler convention (z, then x, then y).
  auto angles = [](Vec3 d, float& pitch, float& yaw) {
    pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDegrees;
    yaw = std::atan2(d.x, d.z) * kDegrees;
  };
  float homePitch, homeYaw, pitch, yaw;
  angles(cameraRotation * Vec3{0, 0, 1}, homePitch, homeYaw);
  // A point 8 ahead of the car, low in the picture.
  angles(transform().position() + Vec3{0, 0, -8} - c, pitch, yaw);
  while (yaw - homeYaw > 180) yaw -= 360;
  while (yaw - homeYaw < -180) yaw += 360;
  // The yaw now lies within 180 degrees of home, so the blend takes the short way round: home 180
  // and target -170 become 180 and 190, and a share of 0.5 gives 185.
  camera_->setEulerAngles({homePitch + (pitch - homePitch) * share, homeYaw + (yaw - homeYaw) * share, 0});
}

// ---- contacts -------------------------------------------------------------------------------

void CarController::OnTriggerContact(const TriggerContact& other) {
  if (!enabled()) return;
  GameManager* g = gm();
  const std::string_view tag = other.tag;
  GameObject* object = other.object;
  auto hide = [&] {
    if (object) object->setActive(false);
  };
  if (tag == Tags::WallTap) {
    if (g && g->isWallTapStageFinished) {
      Crash();
    } else {
      if (g) g->isWallTapStage = true;
      start(TranslateToWall(leftBorder, rightBorder));
    }
  } else if (tag == Tags::Obstacle) {
    if (g && g->hasShield) {
      setActive(shieldEffect, false);
      g->ShieldExplode(other.position);
      hide();
      g->SetHasShield(false);
    } else {
      Crash();
    }
  } else if (tag == Tags::Zombie || tag == Tags::Snowman) {
    if (g) {
      g->IncreaseScore();
      g->IncreaseCollectMultiplier(other.position);
    }
    hide();
  } else if (const PickupInfo* pickup = pickupByTag(tag)) {
    PickUp(pickup->kind, object);
  } else {
    // Anything the game does not know ends the run, scenery included.
    Crash();
  }
}

void CarController::PickUp(PickupKind kind, GameObject* object) {
  GameManager* g = gm();
  auto hide = [&] {
    if (object) object->setActive(false);
  };
  switch (kind) {
    case PickupKind::Coin:
      hide();
      if (g) g->IncreaseCoin();
      break;
    case PickupKind::Shield:
      setActive(shieldEffect, true);
      hide();
      if (g) g->SetHasShield(true);
      break;
    case PickupKind::Hiding:
      hide();
      if (g) start(g->HideObstacles());
      break;
    case PickupKind::Turn360:
      isLockWheels = true;
      isMayMove = false;
      start(Turn360());
      hide();
      break;
  }
}

void CarController::OnSolidContact(const SolidContact& collision) {
  if (!enabled() || collision.tag != Tags::Ball) return;
  // The sequence waits a second before its last step, so it holds Refs and checks them again
  // instead of keeping raw pointers to objects that may be gone by then.
  start(BallTriggered(Ref<RigidBody>(collision.body), Ref<GameObject>(collision.holder)));
}

void CarController::Crash() {
  // Disabled first, so that contacts arriving during the crash return at their enabled() test.
  setEnabled(false);
  if (GameManager* g = gm()) g->CarCrashFx(transform().position());
  gameObject().setActive(false);
}

// ---- manoeuvres -----------------------------------------------------------------------------

Sequence CarController::Turn360() {
  ActivateSmokes();
  const Quat startRotation = transform().localRotation();
  float t = 0;
  do {
    t += world().time().deltaTime;
    // Each frame turns from startRotation, not from the last pose, so no error builds up. At 0.25
    // seconds the angle is 180 degrees, at 0.5 a full circle.
    transform().setLocalRotation((startRotation * Quat::angleAxis(t * 2 * 360, {0, -1, 0})).normalized());
    co_await Wait::NextFrame();
  } while (t < 0.5f);
  // The last frame can turn past the full circle, so the exact starting rotation is put back.
  transform().setLocalRotation(startRotation);
  isLockWheels = false;
  isMayMove = true;
  if (GameManager* g = gm()) {
    g->IncScoreAnim(g->turn360Score, transform().position());
    g->IncreaseQuest(QuestInfo::Type::Turn360);
  }
  ActivateSmokes();
}

Sequence CarController::BallTriggered(Ref<RigidBody> body, Ref<GameObject> holder) {
  // The road comes toward +z, so -z sends the ball off ahead of the car.
  if (RigidBody* b = body.get()) b->velocity = {0, 0, -70};
  if (GameManager* g = gm()) {
    g->IncScoreAnim(g->ballScore, transform().position());
    g->IncreaseQuest(QuestInfo::Type::Ball);
  }
  co_await Wait::Seconds(1);
  if (GameObject* h = holder.get()) h->destroy();
}

Sequence CarController::TranslateToWall(float toLeftBorder, float toRightBorder) {
  isMayMove = false;
  float ratio = 0;
  // The side is chosen by the car's position, not by the wall's tag; x exactly 0 goes right.
  const bool left = transform().position().x > 0;
  const float border = left ? toLeftBorder : toRightBorder;
  const Vec3 cameraTarget = left ? Vec3{7.18f, 11.76f, 8.48f} : Vec3{-7.18f, 11.76f, 8.48f};
  do {
    carRotation.y = std::clamp(carRotation.y + (left ? rotateSpeed : -rotateSpeed), -0.5f, 0.5f);
    transform().setLocalRotation(carRotation.normalized());
    ratio += world().time().deltaTime;
    const Vec3 p = transform().position();
    // Interpolates from the current position with a growing share, so the car eases toward the
    // wall: at ratio 0.4 it covers a tenth of what is left in that frame.
    transform().setPosition(lerp(p, {border, p.y, 0}, clamp01(ratio * 0.25f)));
    // The loop's last pass has a ratio above 1, clamped to 1, so the camera lands exactly on its
    // target.
    if (camera_) camera_->setPosition(lerp(camera_->position(), cameraTarget, clamp01(ratio)));
    // Holds for every frame spent near the wall, and wallTapRay may start the timer too, so
    // StartWallTapTimer has to bear repeated calls.
    if (std::fabs(transform().position().x - border) < 0.5f)
      if (GameManager* g = gm()) g->StartWallTapTimer();
    co_await Wait::NextFrame();
  } while (ratio <= 1);
}

Sequence CarController::TranslateFromWall() {
  isMayMove = false;
  float cameraRatio = 0;
  const Vec3 p0 = transform().position();
  const bool left = p0.x > 0;
  // The car comes down 2.5 from the middle, on the side of the wall it leaves.
  const Vec3 target{left ? 2.5f : -2.5f, p0.y, 0};
  while (distance(transform().position(), target) > 0.05f) {
    // 0.1 to 0.2 on both walls: the car leaves turned toward +x and drifts until steered.
    carRotation.y = std::clamp(carRotation.y + (left ? -rotateSpeed : rotateSpeed), 0.1f, 0.2f);
    transform().setLocalRotation(carRotation.normalized());
    const float dt = world().time().deltaTime;
    cameraRatio += 1.5f * dt;
    transform().setPosition(moveTowards(transform().position(), target, 12 * dt));
    // cameraRatio is a step length here and grows each frame, so the camera gathers speed: at 60
    // frames a second it moves up to 0.025, then 0.05.
    if (camera_) camera_->setPosition(moveTowards(camera_->position(), cameraPosition, cameraRatio));
    co_await Wait::NextFrame();
  }
  // The car has landed, but steering and drift stay off for the variant's pause.
  co_await Wait::Seconds(wallLeaveWait());
  isMayMove = true;
}

}  // namespace brak
