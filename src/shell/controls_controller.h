// The controls screen: the actions a keyboard key can be bound to, each with its key. Choosing an
// action waits for a key and binds it; a key that another action holds, or a reserved one, is
// refused with a message; Escape (or a gamepad's B) gives up the wait. "Reset to defaults" brings
// every action back to its first key. The bindings are saved as they change. The screen also
// says what a gamepad's buttons do. Escape leaves for the settings when no key is awaited.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

struct AudioClip;

class ControlsController : public BehaviourOf<ControlsController> {
 public:
  GameObject* loadingPanel = nullptr;
  Label* coinText = nullptr;
  std::array<Label*, kActionCount> keyTexts{};  // each action's key, on its button
  Label* messageText = nullptr;                 // what the screen waits for, or why a key was refused
  const AudioClip* chooseSound = nullptr;
  const AudioClip* backSound = nullptr;

  void OnSceneStart() override;
  void OnFrame() override;
  // While a key is awaited the keys are the screen's: the keyboard focus stays on the action chosen.
  void OnAfterFrame() override;

  // Waits for the key that `action` (an Action's index) is to be bound to.
  void Choose(int action);
  void ResetToDefaults();
  void BackToMenu();

  // The action awaiting its key, if any.
  std::optional<Action> waiting() const { return waiting_; }

 private:
  void ShowKeys();
  void Say(std::string_view key, std::optional<Action> action = std::nullopt, KeyCode code = KeyCode::None);
  void Take(KeyCode code);
  std::optional<Action> waiting_;
};

}  // namespace brak
