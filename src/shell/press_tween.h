// The press animation of a button: on a click the button shrinks smoothly to 1 - `shrinkage` of
// its size at half of `tweenTime` and grows back, then ignores clicks for one more second. It
// runs in real seconds, so it also plays while the game is paused.
#pragma once

#include "platform/behaviour.h"
#include "platform/widgets.h"

namespace brak {

class PressTween : public BehaviourOf<PressTween> {
 public:
  // Editor values.
  float tweenTime = 0.3f;        // real seconds for the whole shrink and grow
  float shrinkage = 0.2f;        // fraction of the size lost at the deepest point
  Button* thisButton = nullptr;  // the button on the same object, taken at creation
  // The curve's clock, in real seconds; a click sets it back to 0.
  float _currentAnimationTime = 0.3f;
  bool enabled = false;       // whether the button took the last click
  bool interactable = false;  // kept for the editor; nothing reads it

  // Real seconds per step of the curve, and the pause after it.
  static constexpr float kStep = 0.02f;
  static constexpr float kRest = 1.0f;

  void OnCreate() override;
  bool OnPointerClick(const PointerEvent& e) override;
  void OnRemap(const RefMap& m) override { m(thisButton); }

  // The scale of the object `time` seconds into a curve of `tweenTime`.
  float scaleAt(float time) const;

 private:
  Sequence Tween();
};

}  // namespace brak
