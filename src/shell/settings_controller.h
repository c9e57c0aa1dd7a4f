// The settings and credits screens: the coin balance, sound on or off, the way to the credits and
// back, and buttons that only play their sound. Escape (the back key) leaves each screen: the
// settings for the main menu, the credits for the settings.
#pragma once

#include <array>
#include <string>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

struct AudioClip;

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

 private:
  void ShowMuteState();
  void ShowFpsState();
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
