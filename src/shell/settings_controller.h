// The settings and credits screens: the coin balance, sound on or off, the music and effects
// volumes, full screen, the reset of the player's progress (behind a confirmation), the way to the
// credits and back, and buttons that only play their sound. Escape (the back key) leaves each
// screen: the settings for the main menu (or first closes the confirmation), the credits for the
// settings.
#pragma once

#include <array>
#include <string>
#include <vector>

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
  std::array<std::string, 2> muteSprites;  // [0] while sound is on, [1] while muted
  Image* muteImage = nullptr;
  const AudioClip* muteSound = nullptr;
  const AudioClip* creditsSound = nullptr;
  const AudioClip* likeUsSound = nullptr;
  const AudioClip* backSound = nullptr;

  void OnSceneStart() override;
  void OnFrame() override;

  void Mute();
  // Turns the levels' frame-rate read-out on or off ("ShowFPS"); off until turned on.
  void ShowFps();
  Label* fpsStateText = nullptr;  // says whether the read-out is on
  void Credits();
  // Opens the controls screen (the key bindings).
  void Controls();
  // Opens the "Accessibility" screen.
  void Accessibility();
  const AudioClip* accessibilitySound = nullptr;
  void LikeUs();
  void BackToMenu();

  // The volume sliders (0 to 100 %) and their read-outs. A drag is heard at once and saved when
  // the pointer lets go.
  Slider* musicSlider = nullptr;
  Slider* effectsSlider = nullptr;
  Label* musicVolumeText = nullptr;
  Label* effectsVolumeText = nullptr;
  void MusicVolume(int percent, bool keep);
  void EffectsVolume(int percent, bool keep);

  // Full screen on or off (shell/window_mode.h); the caption follows the full-screen key too.
  Label* fullscreenStateText = nullptr;
  void Fullscreen();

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
  void ShowMuteState();
  void ShowFpsState();
  void ShowVolumes();
  void ShowFullscreenState();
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
