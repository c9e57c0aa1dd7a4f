/*
 * Drives the settings page and the credits page: their buttons, switches, sliders and the Escape
 * key. The settings page walks kSettingRows to fill its controls at the scene's start, and from
 * then on each change goes to the owner of the value (sound manager, window or store) before the
 * display is read back from it. Resetting progress takes two steps, a panel and its confirmation,
 * and leaving_ blocks both once the reset has begun. Pages are left through ChangeScene, behind
 * the loading panel.
 */
#include "shell/settings_controller.h"

#include "core/catalogue.h"
#include "core/keys.h"
#include "core/local_text.h"
#include "core/saved_state_init.h"
#include "platform/input.h"
#include "platform/leaderboard.h"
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
  if (text) text->text = withNumber(localText(w, "volumePercent", "AAA%"), percent);
}

// The volume the sound manager plays a slider's group at, percent.
int heardVolume(const SoundManager& s, Setting volume) {
  // Any setting other than the music volume gives the effects volume, so this is meant for slider
  // rows only.
  return volume == Setting::MusicVolume ? s.musicVolume : s.effectsVolume;
}

}  // namespace

// ---- settings ---------------------------------------------------------------------------------

void SettingsController::OnSceneStart() {
  showCoins(world(), coinText);
  const SoundManager* sound = SoundManager::instance.get();
  for (const SettingRow& row : kSettingRows) {
    if (row.page != SettingPage::Settings) continue;
    if (row.kind == SettingKind::Toggle) ShowState(row.id);
    if (Slider* slider = sliders[static_cast<std::size_t>(row.id)]; slider && sound)
      slider->setValue(heardVolume(*sound, row.id));
  }
  // Comes after the loop because the read-outs take their numbers from the sliders set there.
  ShowVolumes();
  // The read-outs' number format follows a language applied on this screen.
  if (ChooseLanguage* chooser = ChooseLanguage::instance.get())
    languageApplied_ = chooser->OnApply.subscribe([this] { ShowVolumes(); });
}

void SettingsController::OnDisable() {
  // Pairs with the subscription in OnSceneStart, whose handler holds a bare pointer to this
  // object.
  if (ChooseLanguage* chooser = ChooseLanguage::instance.get())
    chooser->OnApply.unsubscribe(languageApplied_);
}

void SettingsController::ShowVolumes() {
  for (const SettingRow& row : kSettingRows) {
    const auto i = static_cast<std::size_t>(row.id);
    // Rows without a slider in this scene are skipped, which also covers those of other pages.
    if (row.kind == SettingKind::Slider && sliders[i])
      showPercent(world(), stateTexts[i], sliders[i]->value());
  }
}

void SettingsController::Slide(Setting s, int percent, bool keep) {
  SoundManager* sound = SoundManager::instance.get();
  switch (s) {
    case Setting::MusicVolume:
      if (sound) sound->SetMusicVolume(percent, keep);
      break;
    case Setting::EffectsVolume:
      if (sound) sound->SetEffectsVolume(percent, keep);
      // The effects' own sound, once the new volume is kept, so that the player hears it.
      if (keep) play(muteSound);
      break;
    default:
      break;
  }
  ShowVolumes();
}

// Mute and full screen are asked of the sound manager and the window, which hold their live state;
// the rest come from the store. Without a sound manager Mute reads as off.
bool SettingsController::isOn(Setting s) {
  switch (s) {
    case Setting::Mute: {
      const SoundManager* sound = SoundManager::instance.get();
      return sound && sound->isMute;
    }
    case Setting::Fullscreen:
      return fullscreenNow(world());
    default:
      return settingOn(world().store(), s);
  }
}

void SettingsController::Toggle(Setting s) {
  // Asked for before the switch, so the press that mutes the game requests its sound while sound
  // is still on.
  play(muteSound);
  switch (s) {
    case Setting::Mute:
      if (SoundManager* sound = SoundManager::instance.get()) sound->Mute();
      break;
    case Setting::Fullscreen:
      toggleFullscreen(world());
      break;
    default:
      toggleSetting(world().store(), s);
      break;
  }
  // Reads the state back through isOn instead of assuming that it flipped, so a switch that did
  // not take effect still shows the truth.
  ShowState(s);
}

void SettingsController::ShowState(Setting s) {
  const bool on = isOn(s);
  // OnFrame compares the window with this copy; if it were not updated here, a change would redraw
  // the switch on every later frame.
  if (s == Setting::Fullscreen) shownFullscreen_ = on;
  if (s == Setting::Mute && muteImage) muteImage->sprite = muteSprites[on ? 1 : 0];
  if (Label* text = stateTexts[static_cast<std::size_t>(s)]) text->setKey(on ? "on" : "off");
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
  // Set before any work, so a second confirmation cannot run the reset again while the scene
  // change is under way.
  leaving_ = true;
  static const std::vector<QuestInfo> kNoQuests;
  static const Catalogue kNoCars;
  // The empty catalogue and quest list stand in for values the scene did not set, so the reset
  // still runs without them.
  resetProgress(world().store(), catalogue ? *catalogue : kNoCars, quests ? *quests : kNoQuests);
  // Scores and replays are held by their own services, outside the store reset above, and have to
  // be cleared separately.
  if (Leaderboard* board = world().service<Leaderboard>()) board->forgetLocalScores();
  if (Replays* replays = world().service<Replays>()) replays->forgetAll();
  SoundManager* s = SoundManager::instance.get();
  if (s && s->isLevelSound) s->StopCarSound();
  play(backSound);
  ChangeScene(world(), SceneChange::SettingsBack, {}, loadingPanel);
}

void SettingsController::OnFrame() {
  // The full-screen key flips the setting on any screen: the switch shows it here.
  if (fullscreenNow(world()) != shownFullscreen_) ShowState(Setting::Fullscreen);
  if (!world().input().getKeyDown(Key::Escape)) return;
  // With the reset panel open, Escape cancels the reset and stays on the page; only the next press
  // leaves it.
  if (resetPanel && resetPanel->activeSelf()) {
    CancelReset();
    return;
  }
  BackToMenu();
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
  // Only the way back to the menu and the confirmed reset stop the level sound; the methods that
  // open the credits, controls and accessibility pages leave it playing.
  if (s && s->isLevelSound) s->StopCarSound();
  play(backSound);
  ChangeScene(world(), SceneChange::SettingsBack, {}, loadingPanel);
}

// ---- credits ----------------------------------------------------------------------------------

void CreditsController::OnSceneStart() { showCoins(world(), coinText); }

void CreditsController::OnFrame() {
  if (world().input().getKeyDown(Key::Escape)) BackToMenu();
}

// This button and the next only play a sound; neither changes the scene.
void CreditsController::Soundtrack() { play(soundtrackSound); }
void CreditsController::SpecialThanks() { play(specialThanksSound); }

// Unlike the settings page's method of the same name, this makes the credits' back change and does
// not touch the level sound.
void CreditsController::BackToMenu() {
  play(backSound);
  ChangeScene(world(), SceneChange::CreditsBack, {}, loadingPanel);
}

}  // namespace brak
