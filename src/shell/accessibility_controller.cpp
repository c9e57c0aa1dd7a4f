/*
 * Switches accessibility options in the store and draws their captions from it. Toggle saves the
 * change first, then ShowStates rereads each option, so the captions follow what is stored, not a
 * copy kept here. Once BackToMenu has set leaving_, further toggles and Escape presses do nothing.
 */
#include "shell/accessibility_controller.h"

#include <string>

#include "platform/input.h"
#include "platform/store.h"
#include "platform/world.h"
#include "services/scene_fader.h"
#include "services/sound_manager.h"

namespace brak {

namespace {
void playAccessSound(const AudioClip* clip) {
  if (SoundManager* s = SoundManager::instance.get()) s->PlayButtonSound(clip);
}
}  // namespace

void AccessibilityController::OnSceneStart() {
  if (coinText) coinText->text = std::to_string(world().store().getInt(keys::kCoins));
  ShowStates();
}

void AccessibilityController::OnFrame() {
  if (world().input().getKeyDown(Key::Escape)) BackToMenu();
}

void AccessibilityController::Toggle(AccessOption option) {
  if (leaving_) return;
  playAccessSound(toggleSound);
  toggleAccess(world().store(), option);
  ShowStates();
  // Every label, on this screen and kept across scenes, is drawn at the new size from this frame.
  if (option == AccessOption::LargeText) applyTextSize(world().store());
}

void AccessibilityController::ShowStates() {
  Store& store = world().store();
  for (std::size_t i = 0; i < kAccessOptions.size(); ++i)
    if (stateTexts[i]) stateTexts[i]->setKey(accessOn(store, kAccessOptions[i]) ? "on" : "off");
}

void AccessibilityController::BackToMenu() {
  // Without this check a second click or Escape during the scene change would ask for another one.
  if (leaving_) return;
  leaving_ = true;
  playAccessSound(backSound);
  ChangeScene(world(), SceneChange::AccessibilityBack, {}, loadingPanel);
}

}  // namespace brak
