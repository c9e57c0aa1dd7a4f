// The "Accessibility" screen: five switches (a colour-blind-safe palette, reduced motion, larger
// text, a slower game for learners, a steering assist), each stored in the save at once, the coin balance,
// and the way back to the settings by the Back button or Escape. Larger text shows at once (the screen is
// built again in it); the others apply from the next scene or run.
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

  void ColourBlindPalette() { Toggle(AccessOption::ColourBlindPalette); }
  void ReducedMotion() { Toggle(AccessOption::ReducedMotion); }
  void LargeText() { Toggle(AccessOption::LargeText); }
  void SlowGameSpeed() { Toggle(AccessOption::SlowGameSpeed); }
  void SteeringAssist() { Toggle(AccessOption::SteeringAssist); }
  void BackToMenu();

 private:
  void Toggle(AccessOption option);
  void ShowStates();
  bool leaving_ = false;
};

}  // namespace brak
