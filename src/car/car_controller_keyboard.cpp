// The keyboard variant: the "Horizontal" axis steers, read once per physics step.
#include "car/car_controller_keyboard.h"

#include <algorithm>

#include "platform/world.h"

namespace brak {

void CarControllerKeyboard::startSpeeds(bool rally, float& speed, float& max) const {
  speed = rally ? 0.7f : 0.5f;
  max = rally ? 2.0f : 1.5f;
}

void CarControllerKeyboard::SteeringAndAcceleration() {
  const float h = world().input().getAxis(kSteeringAxis);
  axis_ = h;
  if (world().timeScale() == 0) return;  // paused: no steering and no acceleration either
  wAngleCorrection = 0;
  Vec3 p = sidewayPlatform->localPosition();
  if (h < 0) {
    p.x += turnSpeed;
    carRotation.y += rotateSpeed;
    wAngleCorrection = 0.01f;
  } else if (h > 0) {
    p.x -= turnSpeed;
    carRotation.y -= rotateSpeed;
    wAngleCorrection = -0.01f;
  }
  sidewayPlatform->setLocalPosition(p);
  sidewayPlayformPosition = p;
  carRotation.y = std::clamp(carRotation.y, -0.2f, 0.2f);
  sidewayPlatform->setLocalRotation(carRotation.normalized());
  GearLogic();
}

}  // namespace brak
