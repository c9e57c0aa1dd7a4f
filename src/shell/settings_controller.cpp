/*
 * Buttons and the back key request a sound, then change a stored setting or hand a SceneChange to
 * ChangeScene, whose table decides how the next scene loads. The mute image and the frame-rate
 * label are redrawn from SoundManager and the Store after a change, so no copy of either state is
 * kept here. Coins are read once, at scene start. Without a SoundManager the buttons are silent
 * but still work.
 */
#include "shell/settings_controller.h"

#include "core/keys.h"
#include "platform/input.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/sound_manager.h"
#include "shell/scene_fader.h"

namespace brak {

namespace {

void play(const AudioClip* clip) {
  if (SoundManager* s = SoundManager::instance.get()) s->PlayButtonSound(clip);
}

void showCoins(World& w, Label* coinText) {
  if (coinText) coinText->text = std::to_string(w.store().getInt(keys::kCoins));
}

}  // namespace

// ---- settings ---------------------------------------------------------------------------------

void SettingsController::OnSceneStart() {
  showCoins(world(), coinText);
  ShowMuteState();
  ShowFpsState();
}

void SettingsController::ShowFps() {
  play(muteSound);
  Store& store = world().store();
  // A stored value other than 1 counts as off and so turns to 1; ShowFpsState uses the same test.
  store.setInt(keys::kShowFps, store.getInt(keys::kShowFps) == 1 ? 0 : 1);
  ShowFpsState();
}

void SettingsController::ShowFpsState() {
  if (fpsStateText) fpsStateText->setKey(world().store().getInt(keys::kShowFps) == 1 ? "on" : "off");
}

void SettingsController::OnFrame() {
  if (world().input().getKeyDown(Key::Escape)) BackToMenu();
}

void SettingsController::ShowMuteState() {
  const SoundManager* s = SoundManager::instance.get();
  // Without a sound manager the image shows sound as on.
  if (muteImage) muteImage->sprite = muteSprites[s && s->isMute ? 1 : 0];
}

void SettingsController::Mute() {
  play(muteSound);
  if (SoundManager* s = SoundManager::instance.get()) s->Mute();
  // Comes after the call above because the sprite is chosen from isMute.
  ShowMuteState();
}

void SettingsController::Credits() {
  play(creditsSound);
  // The empty scene name selects the rule's own target, here "Credits".
  ChangeScene(world(), SceneChange::SettingsCredits, {}, loadingPanel);
}

void SettingsController::Controls() {
  play(creditsSound);
  ChangeScene(world(), SceneChange::SettingsControls, {}, loadingPanel);
}

void SettingsController::Accessibility() {
  play(accessibilitySound);
  ChangeScene(world(), SceneChange::SettingsAccessibility, {}, loadingPanel);
}

void SettingsController::LikeUs() { play(likeUsSound); }

void SettingsController::BackToMenu() {
  SoundManager* s = SoundManager::instance.get();
  // Of this screen's scene changes, just this one stops the car sound.
  if (s && s->isLevelSound) s->StopCarSound();
  play(backSound);
  ChangeScene(world(), SceneChange::SettingsBack, {}, loadingPanel);
}

// ---- credits ----------------------------------------------------------------------------------

void CreditsController::OnSceneStart() { showCoins(world(), coinText); }

void CreditsController::OnFrame() {
  if (world().input().getKeyDown(Key::Escape)) BackToMenu();
}

void CreditsController::Soundtrack() { play(soundtrackSound); }
void CreditsController::SpecialThanks() { play(specialThanksSound); }

void CreditsController::BackToMenu() {
  play(backSound);
  ChangeScene(world(), SceneChange::CreditsBack, {}, loadingPanel);
}

}  // namespace brak
