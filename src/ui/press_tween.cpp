#include "ui/press_tween.h"

#include <cmath>

#include "platform/object.h"

namespace brak {

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kPhase = 4.712389f;  // three quarters of a turn: the curve starts at full size
}  // namespace

void PressTween::OnCreate() {
  if (!thisButton) thisButton = gameObject().get<Button>();
}

void PressTween::OnDisable() {
  if (!tweening_) return;
  tweening_ = false;
  transform().setLocalScale({1, 1, 1});
  if (thisButton) thisButton->setEnabled(true);
  _currentAnimationTime = tweenTime;
}

bool PressTween::OnPointerClick(const PointerEvent&) {
  _currentAnimationTime = 0;
  enabled = thisButton && thisButton->enabled();
  if (enabled && thisButton->gameObject().activeInHierarchy()) start(Tween());
  // The button on the same object takes the click; this only watches it.
  return false;
}

Sequence PressTween::Tween() {
  thisButton->setEnabled(false);
  tweening_ = true;
  steps_ = 0;
  while (_currentAnimationTime < tweenTime) {
    const float s = std::sin(_currentAnimationTime / tweenTime * kTwoPi + kPhase);
    const float k = 1 + shrinkage * (-(s + 1) / 2);
    transform().setLocalScale({k, k, k});
    _currentAnimationTime += kStep;
    ++steps_;
    co_await Wait::RealSeconds(kStep);
  }
  transform().setLocalScale({1, 1, 1});
  co_await Wait::RealSeconds(kHold);
  thisButton->setEnabled(true);
  tweening_ = false;
}

}  // namespace brak
