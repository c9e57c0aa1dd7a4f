#include "shell/press_tween.h"

#include <cmath>

#include "platform/object.h"
#include "run/time_scale_independent_wait.h"

namespace brak {

void PressTween::OnCreate() { thisButton = gameObject().get<Button>(); }

bool PressTween::OnPointerClick(const PointerEvent&) {
  _currentAnimationTime = 0;
  enabled = thisButton && thisButton->enabled();
  // A click while the curve runs (the button is off then) only restarts the curve.
  if (enabled && gameObject().activeInHierarchy()) start(Tween());
  return true;
}

float PressTween::scaleAt(float time) const {
  // 4.712389 rad (three quarters of a turn) starts the sine at its lowest, so the curve leaves
  // and reaches full size with zero slope.
  const float s = std::sin(time / tweenTime * 2 * 3.14159265f + 4.712389f);
  return 1 + shrinkage * (-(s + 1) / 2);
}

Sequence PressTween::Tween() {
  thisButton->setEnabled(false);
  while (_currentAnimationTime < tweenTime) {
    const float k = scaleAt(_currentAnimationTime);
    transform().setLocalScale({k, k, k});
    _currentAnimationTime += kStep;
    co_await TimeScaleIndependentWait::WaitForRealSeconds(kStep);
  }
  transform().setLocalScale({1, 1, 1});
  co_await TimeScaleIndependentWait::WaitForRealSeconds(kRest);
  thisButton->setEnabled(true);
}

}  // namespace brak
