#include "shell/controls_controller.h"

#include "core/keys.h"
#include "core/local_text.h"
#include "platform/store.h"
#include "platform/world.h"
#include "services/key_bindings.h"
#include "services/scene_fader.h"
#include "services/sound_manager.h"

namespace brak {

namespace {
void playControlsSound(const AudioClip* clip) {
  if (SoundManager* s = SoundManager::instance.get()) s->PlayButtonSound(clip);
}

// `pattern` with "{action}" and "{key}" replaced.
std::string fillIn(std::string pattern, std::string_view action, std::string_view key) {
  fillMark(pattern, "{action}", action);
  fillMark(pattern, "{key}", key);
  return pattern;
}
}  // namespace

void ControlsController::OnSceneStart() {
  if (coinText) coinText->text = std::to_string(world().store().getInt(keys::kCoins));
  ShowKeys();
  Say("controlsHint");
}

void ControlsController::OnFrame() {
  const Input& in = world().input();
  if (!waiting_) {
    if (in.getKeyDown(Key::Escape)) BackToMenu();
    return;
  }
  const KeyCode code = in.keyCodeDown();
  // Escape gives up the wait, and so does the back key of a device with no keyboard key (a
  // gamepad's B, a phone's back button).
  if (code == KeyCode::Escape || (code == KeyCode::None && in.getKeyDown(Key::Escape))) {
    waiting_.reset();
    Say("controlsCancelled");
    return;
  }
  if (code != KeyCode::None) Take(code);
}

void ControlsController::OnAfterFrame() {
  if (Focus* focus = world().service<Focus>()) focus->hold(waiting_.has_value());
}

void ControlsController::Choose(int action) {
  if (action < 0 || action >= static_cast<int>(kActionCount)) return;
  playControlsSound(chooseSound);
  waiting_ = static_cast<Action>(action);
  Say("controlsPressKey", waiting_);
}

void ControlsController::Take(KeyCode code) {
  const Action a = *waiting_;
  KeyBindings& bindings = world().input().bindings();
  const auto holder = bindings.actionOf(code);
  switch (bindings.bind(a, code)) {
    case KeyBindings::Outcome::Bound:
      waiting_.reset();
      saveKeyBinding(world().store(), bindings, a);
      ShowKeys();
      Say("controlsBound", a, code);
      break;
    case KeyBindings::Outcome::Taken:
      // The wait goes on: the player picks another key or gives up with Escape.
      Say("controlsTaken", holder, code);
      break;
    case KeyBindings::Outcome::Reserved:
      Say("controlsReserved", std::nullopt, code);
      break;
  }
}

void ControlsController::ResetToDefaults() {
  playControlsSound(chooseSound);
  waiting_.reset();
  world().input().bindings().reset();
  clearKeyBindings(world().store());
  ShowKeys();
  Say("controlsResetDone");
}

void ControlsController::BackToMenu() {
  playControlsSound(backSound);
  ChangeScene(world(), SceneChange::ControlsBack, {}, loadingPanel);
}

void ControlsController::ShowKeys() {
  const KeyBindings& bindings = world().input().bindings();
  for (std::size_t i = 0; i < kActionCount; ++i)
    if (keyTexts[i]) keyTexts[i]->text = std::string(keyCaption(bindings.code(static_cast<Action>(i))));
}

void ControlsController::Say(std::string_view key, std::optional<Action> action, KeyCode code) {
  if (!messageText) return;
  if (!action && code == KeyCode::None) {
    messageText->setKey(key);
    return;
  }
  // A text with the action's name or the key in it is made here, so the label keeps no key.
  messageText->setKey("");
  messageText->text = fillIn(localText(world(), key),
                             action ? localText(world(), actionNameKey(*action)) : "", keyCaption(code));
}

}  // namespace brak
