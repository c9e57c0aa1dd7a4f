// A hint label that speaks of the device the player used last: the keyboard's text (or, when the
// steering keys were rebound, a text naming them), the mouse's and touch's, or the gamepad's. It
// follows the device from frame to frame and changes the label only when the device or the
// bindings change.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/widgets.h"

namespace brak {

class DeviceHint : public BehaviourOf<DeviceHint> {
 public:
  std::string keyboardKey;  // localisation key of the keyboard's text
  // Localisation key of the keyboard's text with "{left}" and "{right}" in it, shown instead of
  // keyboardKey while the steering keys are not their defaults; empty: keyboardKey always.
  std::string boundKeyboardKey;
  std::string pointerKey;  // localisation key of the mouse's and touch's text; empty: the keyboard's
  std::string gamepadKey;  // localisation key of the gamepad's text

  void OnSceneStart() override { Show(); }
  void OnFrame() override;
  // Shows the text for the device used last now (after the keys above were changed).
  void Refresh() { Show(); }

 private:
  void Show();
  InputDevice shownDevice_ = InputDevice::Pointer;
  KeyCode shownLeft_ = KeyCode::None, shownRight_ = KeyCode::None;
};

}  // namespace brak
