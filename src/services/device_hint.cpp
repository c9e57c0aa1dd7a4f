/*
 * Picks the hint's text from the device used last and the steering keys. OnFrame compares both
 * with what the last Show recorded and calls Show again only on a difference. Show tries the
 * gamepad's text, the pointer's, the one naming rebound keys and the plain keyboard's, in that
 * order.
 */
#include "services/device_hint.h"

#include "platform/localisation.h"
#include "platform/object.h"
#include "platform/world.h"
#include "services/key_bindings.h"

namespace brak {

void DeviceHint::OnFrame() {
  const Input& in = world().input();
  const KeyBindings& b = in.bindings();
  if (in.lastDevice() != shownDevice_ || b.code(Action::SteerLeft) != shownLeft_ ||
      b.code(Action::SteerRight) != shownRight_)
    Show();
}

void DeviceHint::Show() {
  const Input& in = world().input();
  const KeyBindings& b = in.bindings();
  // Recorded before the label is looked up, so an object without a label does not run Show again
  // on each frame.
  shownDevice_ = in.lastDevice();
  shownLeft_ = b.code(Action::SteerLeft);
  shownRight_ = b.code(Action::SteerRight);
  Label* label = gameObject().get<Label>();
  if (!label) return;
  if (shownDevice_ == InputDevice::Gamepad) {
    label->setKey(gamepadKey);
    return;
  }
  if (shownDevice_ == InputDevice::Pointer && !pointerKey.empty()) {
    label->setKey(pointerKey);
    return;
  }
  const bool rebound = shownLeft_ != KeyBindings::defaultCode(Action::SteerLeft) ||
                       shownRight_ != KeyBindings::defaultCode(Action::SteerRight);
  const Localisation* loc = world().service<Localisation>();
  // One rebound steering key is enough. A missing localisation service, key or text leaves this
  // null, and the plain keyboard text is shown.
  const std::string* pattern =
      loc && rebound && !boundKeyboardKey.empty() ? loc->find(boundKeyboardKey) : nullptr;
  if (!pattern) {
    label->setKey(keyboardKey);
    return;
  }
  // The text names the keys, so the label keeps no key of its own.
  std::string text = *pattern;
  for (const auto& [mark, code] : {std::pair<std::string_view, KeyCode>{"{left}", shownLeft_},
                                   std::pair<std::string_view, KeyCode>{"{right}", shownRight_}})
    if (const auto at = text.find(mark); at != std::string::npos)
      text.replace(at, mark.size(), keyCaption(code));
  label->setKey("");
  label->text = std::move(text);
}

}  // namespace brak
