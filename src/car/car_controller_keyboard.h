// The keyboard variant of the car controller: the "Horizontal" axis steers it, read once per
// physics step. The steering keys, a gamepad and the on-screen halves all move that axis.
#pragma once

#include "car/car_controller.h"

namespace brak {

class CarControllerKeyboard : public BehaviourOf<CarControllerKeyboard, CarController> {
 public:
  bool isCrash = false;  // not used

  float gearDivisor() const override { return 5; }
  float speedReadoutFactor() const override { return 1000; }
  float wallLeaveWait() const override { return 0.3f; }

 protected:
  bool isTouchVariant() const override { return false; }
  void startSpeeds(bool rally, float& speed, float& max) const override;
  void SteeringAndAcceleration() override;
  bool steeringHeld() const override { return axis_ != 0; }

 private:
  float axis_ = 0;  // the "Horizontal" axis as the last physics step read it
};

}  // namespace brak
