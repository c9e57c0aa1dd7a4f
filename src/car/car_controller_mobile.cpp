// The touch variant: button operations, pressure steering and its steering step.
#include "car/car_controller_mobile.h"

#include <vector>

#include "platform/singleton.h"
#include "platform/world.h"

namespace brak {

void CarControllerMobile::OnCreate() {
  // The first car created addresses the buttons; one that is gone counts as none.
  claimInstance(instance, this);
  CarController::OnCreate();
}

void CarControllerMobile::OnRemap(const RefMap& m) {
  CarController::OnRemap(m);
  m(leftPressureText);
  m(rightPressureText);
}

void CarControllerMobile::startSpeeds(bool rally, float& speed, float& max) const {
  speed = rally ? 0.9f : 0.5f;
  max = rally ? 1.9f : 1.5f;
}

// Leaves isRightHolding alone, so a right button that is still down can take the steering back
// later.
void CarControllerMobile::MovePlayerLeft() {
  moveLeft = true;
  moveRight = false;
  isLeftHolding = true;
}

void CarControllerMobile::MovePlayerRight() {
  moveLeft = false;
  moveRight = true;
  isRightHolding = true;
}

void CarControllerMobile::StopMovingLeft() {
  moveLeft = false;
  isLeftHolding = false;
  // Press right, then left, then let go of left: isRightHolding is still set, so the car steers
  // right again.
  if (isRightHolding) moveRight = true;
  leftPressure = 0;
}

void CarControllerMobile::StopMovingRight() {
  moveRight = false;
  isRightHolding = false;
  if (isLeftHolding) moveLeft = true;
  rightPressure = 0;
}

// The bounds are fractions of m and nothing divides by m, so an m of 0 simply gives a third of
// start. With start 0.6 and m 6, a p of 1 gives 0.1, 1.5 gives 0.12, 3 gives 0.15 and 5 gives 0.2.
float CarControllerMobile::PressureTurnSpeed(float start, float p, float m) {
  if (p > 0 && p <= m / 6) return start / 6;
  if (p > m / 6 && p < m / 3) return start / 5;
  if (p > m / 3 && p < 2 * m / 3) return start * 0.25f;
  return start / 3;  // no pressure, exactly a third, a hard press, or nonsense
}

void CarControllerMobile::MoveLeft3d(float pressure, float maxPressure) {
  leftPressure = pressure;
  // Worked out from startSpeed rather than the current turnSpeed, so repeated reports do not
  // compound. A side that is held but not steering only records its pressure.
  if (moveLeft) turnSpeed = PressureTurnSpeed(startSpeed, pressure, maxPressure);
}

void CarControllerMobile::MoveRight3d(float pressure, float maxPressure) {
  rightPressure = pressure;
  if (moveRight) turnSpeed = PressureTurnSpeed(startSpeed, pressure, maxPressure);
}

void CarControllerMobile::SteeringAndAcceleration() {
  // The button operations never leave both flags set, so they cause at most one of these steps.
  if (moveLeft) LeftStep();
  if (moveRight) RightStep();
  GearLogic();
}

int PlayerMovementScript::side() const {
  if (gameObject().compareTag(CarController::Tags::LeftButton)) return 0;
  if (gameObject().compareTag(CarController::Tags::RightButton)) return 1;
  return -1;
}

bool PlayerMovementScript::OnPointerDown(const PointerEvent& e) {
  const int s = side();
  if (s < 0) return false;
  // With no live touch car the press still reaches the axis below and still counts as handled.
  if (CarControllerMobile* car = CarControllerMobile::instance.get()) {
    if (s == 0)
      car->MovePlayerLeft();
    else
      car->MovePlayerRight();
  }
  world().input().holdSteeringButton(s, e.pointerId, true);
  return true;
}

bool PlayerMovementScript::OnPointerUp(const PointerEvent& e) {
  const int s = side();
  if (s < 0) return false;
  if (CarControllerMobile* car = CarControllerMobile::instance.get()) {
    if (s == 0)
      car->StopMovingLeft();
    else
      car->StopMovingRight();
  }
  world().input().holdSteeringButton(s, e.pointerId, false);
  return true;
}

void PlayerMovementScript::OnDisable() {
  // There is no pointer event here, so the release names only the side.
  if (const int s = side(); s >= 0) world().input().releaseSteeringButton(s);
}

}  // namespace brak
