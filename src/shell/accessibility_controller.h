// The "Accessibility" screen: a switch for each of its rows of the settings table (core/settings.h),
// each stored in the save at once, the coin balance, and the way back to the settings by the Back
// button or Escape. Larger text shows at once (the screen is built again in it); the others apply
// from the next scene or run.
#pragma once

#include <array>

#include "core/accessibility.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

struct AudioClip;

class AccessibilityController : public BehaviourOf<AccessibilityController> {
 public:
  GameObject* loadingPanel = nullptr;
  Label* coinText = nullptr;
  // The "on" / "off" caption of each switch, in kAccessOptions order.
  std::array<Label*, kAccessOptions.size()> stateTexts{};
  const AudioClip* toggleSound = nullptr;
  const AudioClip* backSound = nullptr;

  void OnSceneStart() override;
  void OnFrame() override;

  // Turns the option over; its switch is named after the option (SettingRow::widget).
  void Toggle(AccessOption option);
  void BackToMenu();

 private:
  void ShowStates();
  bool leaving_ = false;
};

}  // namespace brak
