#include "shell/settings_controller.h"

#include "core/catalogue.h"
#include "core/keys.h"
#include "core/saved_state_init.h"
#include "platform/input.h"
#include "platform/leaderboard.h"
#include "platform/localisation.h"
#include "platform/replays.h"
#include "platform/store.h"
#include "platform/world.h"
#include "services/scene_fader.h"
#include "services/sound_manager.h"
#include "shell/settings_behaviours.h"
#include "shell/window_mode.h"

namespace brak {

namespace {

void play(const AudioClip* clip) {
  if (SoundManager* s = SoundManager::instance.get()) s->PlayButtonSound(clip);
}

void showCoins(World& w, Label* coinText) {
  if (coinText) coinText->text = std::to_string(w.store().getInt(keys::kCoins));
}

// "AAA%" in the current language (the sign goes before the number in some), with the number.
void showPercent(World& w, Label* text, int percent) {
  if (!text) return;
  const Localisation* loc = w.service<Localisation>();
  const std::string* format = loc ? loc->find("volumePercent") : nullptr;
  std::string shown = format ? *format : std::string("AAA%");
  const auto at = shown.find("AAA");
  if (at != std::string::npos) shown.replace(at, 3, std::to_string(percent));
  text->text = shown;
}

}  // namespace

// ---- settings ---------------------------------------------------------------------------------

void SettingsController::OnSceneStart() {
  showCoins(world(), coinText);
  ShowMuteState();
  ShowFpsState();
  if (const SoundManager* s = SoundManager::instance.get()) {
    if (musicSlider) musicSlider->setValue(s->musicVolume);
    if (effectsSlider) effectsSlider->setValue(s->effectsVolume);
  }
  ShowVolumes();
  ShowFullscreenState();
  // The read-outs' number format follows a language applied on this screen.
  if (ChooseLanguage* chooser = ChooseLanguage::instance.get())
    languageApplied_ = chooser->OnApply.subscribe([this] { ShowVolumes(); });
}

void SettingsController::OnDisable() {
  if (ChooseLanguage* chooser = ChooseLanguage::instance.get())
    chooser->OnApply.unsubscribe(languageApplied_);
}

void SettingsController::ShowVolumes() {
  if (musicSlider) showPercent(world(), musicVolumeText, musicSlider->value());
  if (effectsSlider) showPercent(world(), effectsVolumeText, effectsSlider->value());
}

void SettingsController::MusicVolume(int percent, bool keep) {
  if (SoundManager* s = SoundManager::instance.get()) s->SetMusicVolume(percent, keep);
  ShowVolumes();
}

void SettingsController::EffectsVolume(int percent, bool keep) {
  if (SoundManager* s = SoundManager::instance.get()) s->SetEffectsVolume(percent, keep);
  // The effects' own sound, once the new volume is kept, so that the player hears it.
  if (keep) play(muteSound);
  ShowVolumes();
}

void SettingsController::Fullscreen() {
  play(muteSound);
  toggleFullscreen(world());
  ShowFullscreenState();
}

void SettingsController::ShowFullscreenState() {
  shownFullscreen_ = fullscreenNow(world());
  if (fullscreenStateText) fullscreenStateText->setKey(shownFullscreen_ ? "on" : "off");
}

void SettingsController::ResetProgress() {
  if (leaving_) return;
  play(creditsSound);
  if (resetPanel) resetPanel->setActive(true);
}

void SettingsController::CancelReset() {
  play(backSound);
  if (resetPanel) resetPanel->setActive(false);
}

void SettingsController::ConfirmReset() {
  if (leaving_) return;
  leaving_ = true;
  static const std::vector<QuestInfo> kNoQuests;
  static const Catalogue kNoCars;
  resetProgress(world().store(), catalogue ? *catalogue : kNoCars, quests ? *quests : kNoQuests);
  if (Leaderboard* board = world().service<Leaderboard>()) board->forgetLocalScores();
  if (Replays* replays = world().service<Replays>()) replays->forgetAll();
  SoundManager* s = SoundManager::instance.get();
  if (s && s->isLevelSound) s->StopCarSound();
  play(backSound);
  ChangeScene(world(), SceneChange::SettingsBack, {}, loadingPanel);
}

void SettingsController::ShowFps() {
  play(muteSound);
  Store& store = world().store();
  store.setInt(keys::kShowFps, store.getInt(keys::kShowFps) == 1 ? 0 : 1);
  ShowFpsState();
}

void SettingsController::ShowFpsState() {
  if (fpsStateText) fpsStateText->setKey(world().store().getInt(keys::kShowFps) == 1 ? "on" : "off");
}

void SettingsController::OnFrame() {
  // The full-screen key flips the setting on any screen: the switch shows it here.
  if (fullscreenNow(world()) != shownFullscreen_) ShowFullscreenState();
  if (!world().input().getKeyDown(Key::Escape)) return;
  if (resetPanel && resetPanel->activeSelf()) {
    CancelReset();
    return;
  }
  BackToMenu();
}

void SettingsController::ShowMuteState() {
  const SoundManager* s = SoundManager::instance.get();
  if (muteImage) muteImage->sprite = muteSprites[s && s->isMute ? 1 : 0];
}

void SettingsController::Mute() {
  play(muteSound);
  if (SoundManager* s = SoundManager::instance.get()) s->Mute();
  ShowMuteState();
}

void SettingsController::Credits() {
  play(creditsSound);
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
