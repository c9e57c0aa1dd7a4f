// A menu page that leads back: its back button and the Escape key make the page's back change
// (the settings page back to the main menu, the credits back to the settings), in the background
// behind its loading panel.
#pragma once

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/widgets.h"
#include "shell/scene_fader.h"

namespace brak {

class MenuPage : public BehaviourOf<MenuPage> {
 public:
  // Scene-editor values.
  SceneChange backChange = SceneChange::SettingsBack;
  Button* backButton = nullptr;
  GameObject* loadingPanel = nullptr;
  const AudioClip* backSound = nullptr;

  // Plays the back sound and makes the back change; only once per visit.
  void Back();
  // Makes `change` (a forward button of the page), behind the loading panel.
  void Go(SceneChange change);

  void OnCreate() override;
  void OnFrame() override;
  void OnRemap(const RefMap& m) override {
    m(backButton);
    m(loadingPanel);
  }

 private:
  bool leaving_ = false;
};

}  // namespace brak
