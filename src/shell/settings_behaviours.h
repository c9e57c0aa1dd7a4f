// The behaviours of the settings screen: the language chooser (arrows browse the eleven
// languages by their own names without wrapping round, Apply makes the shown one the player's
// language) with the font chooser that follows it, the graphics quality buttons, and the
// frame-rate read-out that the levels show when the settings turned it on.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

class ChooseLanguage : public BehaviourOf<ChooseLanguage> {
 public:
  // The registered chooser: the first one created while none lives.
  static inline Ref<ChooseLanguage> instance;

  Button* leftButton = nullptr;  // the arrows, wired to the operations below by the scene
  Button* rightButton = nullptr;
  std::vector<std::string> languages;  // display names, in the order of systemLanguages
  Label* languageText = nullptr;
  std::vector<int> systemLanguages;  // language codes, built at creation
  int currentLanguage = 0;           // index into both lists
  Event<> OnApply;

  void OnCreate() override;
  void NextLanguage();
  void PreviousLanguage();
  void Apply();

 private:
  void ShowName();
};

// Sets its label's font after every applied language: the first of `fonts` that draws the
// language's script (CJK languages need the CJK face).
class FontChooser : public BehaviourOf<FontChooser> {
 public:
  std::vector<std::string> fonts;  // at least one; a CJK face among them for zh, ja and ko
  Label* text = nullptr;

  void OnSceneStart() override;
  void OnDisable() override;
  void SelectFont();

 private:
  Subscription subscription_;
};

// The graphics quality buttons: button i stands for level i; the selected one is blue and cannot
// be pressed.
class QualitySettingsLevel : public BehaviourOf<QualitySettingsLevel> {
 public:
  std::vector<Button*> graphicSettingsButtons;
  int quality = 0;

  void OnCreate() override;
  void SetQualitySettings(int graphicLevel);

 private:
  void MarkSelected(Button* b);
};

// A frames-per-second read-out, refreshed every `frequency` seconds.
class MobileUtilsScript : public BehaviourOf<MobileUtilsScript> {
 public:
  Label* fpsText = nullptr;
  int FramesPerSec = 0;
  float frequency = 1;  // scaled seconds between updates
  std::string fps;

  void OnSceneStart() override;

 private:
  Sequence FPS();
};

}  // namespace brak
