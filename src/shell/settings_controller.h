// The settings and credits screens: the coin balance, the settings screen's rows of the settings
// table (core/settings.h: sound on or off, the volumes, the frame-rate read-out, full screen; the
// language and quality rows have behaviours of their own, shell/settings_behaviours.h), the reset
// of the player's progress (behind a confirmation), the way to the credits and back, and buttons
// that only play their sound. Escape (the back key) leaves each
// screen: the settings for the main menu (or first closes the confirmation), the credits for the
// settings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/quests.h"
#include "core/settings.h"
#include "core/types.h"
#include "platform/behaviour.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

struct AudioClip;
struct Catalogue;

class SettingsController : public BehaviourOf<SettingsController> {
 public:
  GameObject* loadingPanel = nullptr;
  Label* coinText = nullptr;
  // The sound switch shows its state by its picture: muteSprites[0] while sound is on, [1] muted.
  std::array<std::string, 2> muteSprites;
  Image* muteImage = nullptr;
  const AudioClip* muteSound = nullptr;
  const AudioClip* creditsSound = nullptr;
  const AudioClip* likeUsSound = nullptr;
  const AudioClip* backSound = nullptr;

  void OnSceneStart() override;
  void OnFrame() override;

  // Turns a switch over and shows it: the sound switch through the sound manager, full screen
  // through the window (shell/window_mode.h; its caption follows the full-screen key too), the
  // others in the saved state alone.
  void Toggle(Setting s);
  // The volume sliders (0 to 100 %): a drag is heard at once and saved (`keep`) when the pointer
  // lets go.
  void Slide(Setting s, int percent, bool keep);
  // By row (Setting): each slider, and the caption that shows a switch's state or a slider's
  // value; null for the rows that have none on this screen.
  std::array<Slider*, kSettingRows.size()> sliders{};
  std::array<Label*, kSettingRows.size()> stateTexts{};

  void Credits();
  // Opens the controls screen (the key bindings).
  void Controls();
  // Opens the "Accessibility" screen.
  void Accessibility();
  const AudioClip* accessibilitySound = nullptr;
  void LikeUs();
  void BackToMenu();

  // "Reset progress": the confirmation panel, whose yes deletes the progress (the settings and
  // key bindings stay), forgets the kept scores and replays, and goes to the main menu, which
  // writes the starting state as on a first launch.
  GameObject* resetPanel = nullptr;
  const Catalogue* catalogue = nullptr;
  const std::vector<QuestInfo>* quests = nullptr;
  void ResetProgress();
  void ConfirmReset();
  void CancelReset();

  void OnDisable() override;

 private:
  bool isOn(Setting s);
  void ShowState(Setting s);
  void ShowVolumes();
  bool leaving_ = false;
  bool shownFullscreen_ = false;
  Subscription languageApplied_;
};

class CreditsController : public BehaviourOf<CreditsController> {
 public:
  GameObject* loadingPanel = nullptr;
  Label* coinText = nullptr;
  const AudioClip* soundtrackSound = nullptr;
  const AudioClip* specialThanksSound = nullptr;
  const AudioClip* backSound = nullptr;

  void OnSceneStart() override;
  void OnFrame() override;

  void Soundtrack();
  void SpecialThanks();
  void BackToMenu();
};

}  // namespace brak
