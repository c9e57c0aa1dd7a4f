// The touch variant of the car controller: two on-screen buttons steer it (through
// PlayerMovementScript), and it registers itself as the car those buttons address.
#pragma once

#include "car/car_controller.h"
#include "platform/object.h"

namespace brak {

class CarControllerMobile : public BehaviourOf<CarControllerMobile, CarController> {
 public:
  // The car the on-screen buttons address: the first live touch controller created.
  static inline Ref<CarControllerMobile> instance;

  float startSpeed = 0;    // carSpeed at scene start; base of pressure steering
  bool moveLeft = false;   // steer left in the next physics steps
  bool moveRight = false;  // steer right in the next physics steps
  bool isLeftHolding = false;
  bool isRightHolding = false;
  float leftPressure = 0;  // last pressure reported for the left side; 0 after release
  float rightPressure = 0;
  Label* leftPressureText = nullptr;   // not used
  Label* rightPressureText = nullptr;  // not used

  void OnCreate() override;
  void OnRemap(const RefMap& m) override;

  // The button operations: the most recently pressed side steers; releasing it hands steering
  // back to the other side if that one is still held.
  void MovePlayerLeft();
  void MovePlayerRight();
  void StopMovingLeft();
  void StopMovingRight();
  // Pressure steering: `pressure` of at most `maxPressure` picks the turn speed.
  void MoveLeft3d(float pressure, float maxPressure);
  void MoveRight3d(float pressure, float maxPressure);
  // The turn speed for a pressure p of at most m.
  static float PressureTurnSpeed(float startSpeed, float p, float m);

  float gearDivisor() const override { return 6; }
  float speedReadoutFactor() const override { return 100; }
  float wallLeaveWait() const override { return 0.1f; }

 protected:
  bool isTouchVariant() const override { return true; }
  void startSpeeds(bool rally, float& speed, float& max) const override;
  void SteeringAndAcceleration() override;
  bool steeringHeld() const override { return moveLeft || moveRight; }
  void onSceneStartSpeeds() override { startSpeed = carSpeed; }
};

// Sits on each on-screen steering button; its object's tag ("LeftButton" or "RightButton")
// says which side it steers: the touch car's, and the "Horizontal" axis that the cars steered by
// keys read, as the steering keys do. A button with neither tag does nothing.
// The level scene puts one on each button.
class PlayerMovementScript : public BehaviourOf<PlayerMovementScript> {
 public:
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  // A button that goes away while held lets go of the axis: a pointer's release would not reach it.
  void OnDisable() override;

 private:
  int side() const;  // 0 left, 1 right, -1 neither
};

}  // namespace brak
