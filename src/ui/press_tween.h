// A button's press animation: a click shrinks the button smoothly to 1 - shrinkage of its size
// and back over tweenTime, then keeps it unresponsive for one more second. Real time, so it also
// plays while the game is paused. A click while it shrinks and grows restarts the curve; a click
// in the final second changes nothing.
#pragma once

#include "platform/behaviour.h"
#include "platform/sequence.h"
#include "platform/widgets.h"

namespace brak {

class PressTween : public BehaviourOf<PressTween> {
 public:
  float tweenTime = 0.3f;  // real seconds of the shrink and growth
  float shrinkage = 0.2f;  // fraction of the size lost at the middle of the curve
  Button* thisButton = nullptr;
  float _currentAnimationTime = 0.3f;
  bool enabled = false;  // whether thisButton was enabled at the last click
  bool interactable = false;

  // Real seconds between two steps of the curve, and the added time per step.
  static constexpr float kStep = 0.02f;
  // Real seconds the button stays unresponsive after the curve.
  static constexpr float kHold = 1.0f;

  void OnCreate() override;
  // Hidden mid-tween, the button would keep its shrunken size and stay off for good: it gets both
  // back at once.
  void OnDisable() override;
  bool OnPointerClick(const PointerEvent&) override;
  void OnRemap(const RefMap& m) override { m(thisButton); }

  // Steps the curve has taken since the tween last started (for tests and the trace).
  int steps() const { return steps_; }

 private:
  Sequence Tween();
  int steps_ = 0;
  bool tweening_ = false;
};

}  // namespace brak
