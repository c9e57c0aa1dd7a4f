// The player's car controller: forward motion (the road container moves, the car only slides
// sideways), steering, gears and acceleration, the body animation, contacts with everything on
// the road, and the scripted manoeuvres (turn 360, ball kick, moving onto and off a wall).
//
// Two variants share every field and step: CarControllerMobile (two on-screen buttons) and
// CarControllerKeyboard (the "Horizontal" axis). They differ only in the points that the
// virtual hooks at the bottom give. A car template carries both, one of them enabled;
// activeCarController() picks the one that drives.
//
// Speeds and steps are per physics step; times in scaled seconds unless said otherwise.
//
// Index: fields / moments / operations / manoeuvres / variant hooks.
#pragma once

#include <string_view>
#include <vector>

#include "core/pickups.h"
#include "core/types.h"
#include "platform/behaviour.h"
#include "platform/camera.h"
#include "platform/event.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/sequence.h"
#include "platform/widgets.h"

namespace brak {

struct AudioClip;

class CarController : public Behaviour {
 public:
  // The tags that the car and the spawner recognise on track objects; the pickups' tags are in
  // their rows (core/pickups.h).
  struct Tags {
    static constexpr std::string_view Obstacle = "Obstacle";
    static constexpr std::string_view Zombie = "Zombie";
    static constexpr std::string_view Snowman = "Snowman";
    static constexpr std::string_view Ball = "Ball";
    static constexpr std::string_view WallTap = "Wall Tap";
    static constexpr std::string_view WallTapLeft = "Wall Tap Left";
    static constexpr std::string_view WallTapRight = "Wall Tap Right";
    static constexpr std::string_view Revert = "Revert";
    static constexpr std::string_view MainRoad = "MainRoad";
    static constexpr std::string_view LeftButton = "LeftButton";
    static constexpr std::string_view RightButton = "RightButton";
  };
  // The axis that the keyboard variant steers by, which the steering keys, a gamepad and the
  // steering buttons move (nameCarSteering hands its name to the input layer).
  static constexpr std::string_view kSteeringAxis = "Horizontal";

  // --- Fields ---------------------------------------------------------------------------------
  Transform* road = nullptr;             // the road container (tag "MainRoad"), at scene start
  Transform* sidewayPlatform = nullptr;  // the car's own transform; sideways moves go here
  Vec3 sidewayPlayformPosition{};        // last local position written by a steering step
  BoxVolume* carCollider = nullptr;      // the car's own box; its depth places the wall-tap ray
  Vec3 cameraPosition{};                 // the main camera's world position at scene start
  Quat cameraRotation{};                 // its world rotation before a wall ride
  GameObject* propeller = nullptr;       // editor; not used
  std::vector<GameObject*> frontWheels;  // editor: the steered wheels
  GameObject* chassis = nullptr;         // editor; not used
  std::vector<GameObject*> wheels;       // editor: every wheel, spun every frame
  std::vector<GameObject*> smokes;       // editor: tyre smoke effects
  float carSpeed = 0;                    // road distance per physics step
  float maxSpeed = 0;
  float turnSpeed = 0;        // sideways distance per physics step while a side is steered
  float rotateSpeed = 0;      // yaw change per physics step while a side is steered
  float acceleration = 0;     // speed gained per physics step; 0 once maxSpeed is reached
  float gear = 0;             // 1 to 6
  bool back = false;          // not used
  bool isLockWheels = false;  // wheel animation and wall-tap ray skipped (turn 360)
  bool windingRoad = false;   // the level's road winds (Touge, Rally)
  bool rallyRoad = false;     // the level plays the rally rules
  Quat carRotation{};         // the car's local rotation; its y is the steering yaw
  Quat fWheelsAngle{};
  Quat smokeRotation{};
  float wAngleCorrection = 0;   // +0.01 after a left step, -0.01 after a right step
  bool isMayMove = false;       // steering, drift and acceleration allowed
  float leftBorder = 11.9f;     // x of the left wall
  float rightBorder = -11.25f;  // x of the right wall
  Vec3 rayOrigin{};             // origin of the last wall-tap ray
  GameObject* shieldEffect = nullptr;
  std::vector<GameObject*> exhaustFlameFx;
  const AudioClip* turboBlow = nullptr;  // played at every gear change
  EngineType engineType = EngineType::L4;
  Label* speedText = nullptr;  // may be absent
  // The steering assist ("SteeringAssist", read at scene start): while neither side is steered,
  // the heading returns to straight ahead at kAssistReturnDegreesPerSecond instead of holding.
  bool steeringAssist = false;

  // --- Moments --------------------------------------------------------------------------------
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnSceneStart() override;
  void OnPhysicsStep() override;
  void OnFrame() override;
  void OnAfterFrame() override;
  // While the camera moves toward a wall ride's view, it turns by the same share toward the car,
  // so that the car on the wall stays in the picture; back home it looks as it did.
  void aimCameraAtWallRide();
  // The winding roads' camera follows a third of the car's x, and the picture further where that
  // would let part of the car's body leave it: the camera's view offset moves the view along x
  // only as far as keeps every corner of the body inside, kViewMargin virtual pixels from the
  // edges. Only the picture moves; the camera's transform stays where the rules put it.
  static constexpr float kViewMargin = 12;
  void keepCarInView();
  void OnTriggerContact(const TriggerContact& other) override;
  void OnSolidContact(const SolidContact& collision) override;
  void OnDestroy() override;
  void OnRemap(const RefMap& m) override;

  // --- Operations -----------------------------------------------------------------------------
  void CheckShield();
  void ActivateSmokes();
  void ActivateExhaustFlames();
  void DeactivateExhaustFlames();

  // --- Manoeuvres (timed sequences) -----------------------------------------------------------
  Sequence TranslateToWall(float leftBorder, float rightBorder);
  Sequence TranslateFromWall();
  Sequence Turn360();
  // The ball's body and its holder, taken from the solid contact.
  Sequence BallTriggered(Ref<RigidBody> body, Ref<GameObject> holder);

  // Steering steps, public for the variants and for tests.
  void LeftStep();
  void RightStep();
  // Raises the gear when the speed has passed its threshold, then accelerates.
  void GearLogic();
  // One physics step of the steering assist: the heading turns toward straight ahead by the
  // assist's rate, and stops there.
  void StraightenStep();

  // The gear-change threshold divisor, the speed read-out factor and the pause at the end of a
  // move off a wall: the points where the variants differ.
  virtual float gearDivisor() const = 0;
  virtual float speedReadoutFactor() const = 0;
  virtual float wallLeaveWait() const = 0;  // scaled seconds

  // The variant ran its scene start: it is the one that drove this car (also after a crash).
  bool drove() const { return drove_; }

 protected:
  CarController() = default;
  CarController(const CarController&) = default;

  // Variant hooks.
  virtual bool isTouchVariant() const = 0;
  // carSpeed and maxSpeed at scene start for this level.
  virtual void startSpeeds(bool rally, float& speed, float& max) const = 0;
  virtual void SteeringAndAcceleration() = 0;
  // Whether the player steered a side in this physics step.
  virtual bool steeringHeld() const = 0;
  virtual void onSceneStartSpeeds() {}

  // What touching a pickup of this kind does; `object` is the pickup, hidden once taken.
  void PickUp(PickupKind kind, GameObject* object);
  void Crash();
  void subscribeCreationEvents();
  void unsubscribeAll();

 private:
  void frontWheelTidyUp();
  void wheelAnimation(float factor, float clampTo);
  void wheelSpin();
  void smokeOrientation();
  void wallTapRay();
  static void setActive(GameObject* o, bool active) {
    if (o) o->setActive(active);
  }

  Subscription smokesSub_, exhaustOnSub_, exhaustOffSub_, shieldSub_;
  Transform* camera_ = nullptr;  // the main camera's transform, found at scene start
  Ref<Camera> view_;             // its camera, whose view offset keepCarInView sets
  bool drove_ = false;
  bool aimingCamera_ = false;  // the camera is turned toward a wall ride
};

// The controller that drives a car object: the touch variant when it is enabled, else the
// keyboard variant when it is; once a crash has disabled both, the one that drove. Null when
// the object carries neither.
CarController* activeCarController(GameObject& car);

// Tells the input layer the car's steering names: the steering keys and a gamepad hold the
// buttons tagged Tags::LeftButton and Tags::RightButton, and move the axis kSteeringAxis.
void nameCarSteering(Input& input);

// The main camera of the running scene: the object tagged "MainCamera", else the first camera
// that draws to the screen. Null when there is none.
Transform* findMainCamera(World& world);

}  // namespace brak
