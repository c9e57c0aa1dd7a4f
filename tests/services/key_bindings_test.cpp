// The key bindings in the saved state, checked on load, and the controls screen that changes
// them: a new key is taken and saved, a taken or reserved key is refused with a message, Escape
// gives up, and the defaults come back with nothing left in the save.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/keys.h"
#include "engine/memory_store.h"
#include "engine/world_fixture.h"
#include "services/device_hint.h"
#include "services/key_bindings.h"
#include "shell/controls_controller.h"
#include "support/locales.h"
#include "support/log_capture.h"

namespace brak::test {
namespace {

using Stored = std::vector<std::pair<std::string_view, std::string>>;

// By Action: steer left, steer right, back, pause, autopilot, full screen.
using Codes = std::array<KeyCode, kActionCount>;
// Each place must match the value of its Action, since the tests index by it. A further action
// needs an entry here as well, because std::array fills missing ones with a zero value without an
// error.
constexpr Codes kDefaults = {KeyCode::A, KeyCode::D, KeyCode::Escape, KeyCode::P, KeyCode::F2, KeyCode::F11};

TEST(KeyBindingsStore, TheStoredKeysAreCheckedAsOneSetAndOnlyAKeyThatClashesFallsBack) {
  // `stored` is written to the save before loading, `bound` is the full set of keys expected
  // afterwards, and `lines` is the exact log, empty when each stored key is accepted.
  struct Case {
    const char* what;
    Stored stored;
    Codes bound;
    std::vector<std::string> lines;
  };
  // The keys are judged together, not one by one. D for steer left is fine when steer right moves
  // to A, but clashes when steer right stays on its default D. Log lines come in action order, not
  // in the order the refusals were found: in the last row steer left falls because autopilot did,
  // yet its line comes first.
  const Case cases[] = {
      {"nothing stored", {}, kDefaults, {}},
      {"good keys",
       {{keys::kKeySteerLeft, "J"}, {keys::kKeyPause, "Num5"}},
       {KeyCode::J, KeyCode::D, KeyCode::Escape, KeyCode::Num5, KeyCode::F2, KeyCode::F11},
       {}},
      {"steer left and steer right swapped",
       {{keys::kKeySteerLeft, "D"}, {keys::kKeySteerRight, "A"}},
       {KeyCode::D, KeyCode::A, KeyCode::Escape, KeyCode::P, KeyCode::F2, KeyCode::F11},
       {}},
      {"three keys rotated",
       {{keys::kKeySteerLeft, "D"}, {keys::kKeySteerRight, "F2"}, {keys::kKeyAutopilot, "A"}},
       {KeyCode::D, KeyCode::F2, KeyCode::Escape, KeyCode::P, KeyCode::A, KeyCode::F11},
       {}},
      {"back, pause and full screen rotated",
       {{keys::kKeyBack, "F11"}, {keys::kKeyPause, "Escape"}, {keys::kKeyFullscreen, "P"}},
       {KeyCode::A, KeyCode::D, KeyCode::F11, KeyCode::Escape, KeyCode::F2, KeyCode::P},
       {}},
      {"steer left on its own arrow",
       {{keys::kKeySteerLeft, "Left"}},
       {KeyCode::Left, KeyCode::D, KeyCode::Escape, KeyCode::P, KeyCode::F2, KeyCode::F11},
       {}},
      {"two stored keys alike: the earlier action's stands",
       {{keys::kKeySteerLeft, "K"}, {keys::kKeySteerRight, "K"}},
       {KeyCode::K, KeyCode::D, KeyCode::Escape, KeyCode::P, KeyCode::F2, KeyCode::F11},
       {"KeyBindings: the stored key \"K\" for steer right is already another action's key; the default D "
        "stands"}},
      {"a stored key on the default of an action that keeps it",
       {{keys::kKeySteerLeft, "D"}},
       kDefaults,
       {"KeyBindings: the stored key \"D\" for steer left is already another action's key; the default A "
        "stands"}},
      {"a reserved key",
       {{keys::kKeyPause, "Space"}},
       kDefaults,
       {"KeyBindings: the stored key \"Space\" for pause is reserved; the default P stands"}},
      // The Pause key always pauses now: a save that bound it to an action gives that action its
      // default back.
      {"the Pause key, reserved since",
       {{keys::kKeyAutopilot, "Pause"}},
       kDefaults,
       {"KeyBindings: the stored key \"Pause\" for autopilot is reserved; the default F2 stands"}},
      {"another action's arrow",
       {{keys::kKeySteerLeft, "Right"}},
       kDefaults,
       {"KeyBindings: the stored key \"Right\" for steer left is reserved; the default A stands"}},
      {"not a key's name",
       {{keys::kKeySteerLeft, "Jay"}, {keys::kKeyPause, ""}},
       kDefaults,
       {"KeyBindings: the stored key \"Jay\" for steer left is not a key; the default A stands",
        "KeyBindings: the stored key \"\" for pause is not a key; the default P stands"}},
      {"a swap beside a key that is refused",
       {{keys::kKeySteerLeft, "D"}, {keys::kKeySteerRight, "A"}, {keys::kKeyAutopilot, "A"}},
       {KeyCode::D, KeyCode::A, KeyCode::Escape, KeyCode::P, KeyCode::F2, KeyCode::F11},
       {"KeyBindings: the stored key \"A\" for autopilot is already another action's key; the default F2 "
        "stands"}},
      // Autopilot loses J to steer right and takes its default F2 back, which steer left's stored
      // key holds: steer left gives way too, and every action keeps a key of its own.
      {"a refused key's default meets another stored key",
       {{keys::kKeySteerLeft, "F2"}, {keys::kKeySteerRight, "J"}, {keys::kKeyAutopilot, "J"}},
       {KeyCode::A, KeyCode::J, KeyCode::Escape, KeyCode::P, KeyCode::F2, KeyCode::F11},
       {"KeyBindings: the stored key \"F2\" for steer left is already another action's key; the default A "
        "stands",
        "KeyBindings: the stored key \"J\" for autopilot is already another action's key; the default F2 "
        "stands"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStore store;
    for (const auto& [key, value] : c.stored) store.setString(key, value);
    KeyBindings b;
    // Puts a key in place that no row expects. If loading changed just the actions with a stored
    // key, Back would still be on Q in the rows that store nothing for it.
    ASSERT_EQ(b.bind(Action::Back, KeyCode::Q), KeyBindings::Outcome::Bound);  // loading starts afresh
    // Capturing starts after the bind above, so the lines compared below come from loading alone.
    LogCapture log;
    loadKeyBindings(store, b);
    // Every action is checked, not just those with a stored key, so a key that moved by mistake
    // shows up. Comparing names instead of codes makes a failure readable.
    for (std::size_t i = 0; i < kActionCount; ++i)
      EXPECT_EQ(keyCodeName(b.code(static_cast<Action>(i))), keyCodeName(c.bound[i])) << "action " << i;
    EXPECT_EQ(log.lines, c.lines);
    // A refused key stays in the save as it was: "Jay" is still there after loading, although A is
    // the key in use.
    for (const auto& [key, value] : c.stored)
      EXPECT_EQ(store.getString(key), value) << "loading writes nothing";
  }
}

TEST(KeyBindingsStore, AnActionAtItsDefaultKeepsNoKeyInTheSave) {
  MemoryStore store;
  KeyBindings b;
  // F5 is not the default, so saving writes it under the action's key. Binding F2, the default,
  // and saving again must remove that entry, so that a missing entry always means the default.
  ASSERT_EQ(b.bind(Action::Autopilot, KeyCode::F5), KeyBindings::Outcome::Bound);
  saveKeyBinding(store, b, Action::Autopilot);
  EXPECT_EQ(store.getString(keys::kKeyAutopilot), "F5");
  EXPECT_TRUE(keys::holdsText(keys::kKeyAutopilot));
  ASSERT_EQ(b.bind(Action::Autopilot, KeyCode::F2), KeyBindings::Outcome::Bound);
  saveKeyBinding(store, b, Action::Autopilot);
  EXPECT_FALSE(store.hasKey(keys::kKeyAutopilot));
}

// Builds the controls screen by hand, with one label for each action and one for messages, and
// drives it with key events through the world's input.
class ControlsScreenTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The place Escape leads to from the controls screen; it has to be registered for the last
    // step of the test to arrive anywhere.
    scenes.add("Settings", [](World& w) { w.create("page"); });
    scenes.add("Controls", [this](World& w) {
      controls = &w.create("ControlsController").add<ControlsController>();
      // The label's index is the action's value, which keyShown relies on when it looks a label
      // up.
      for (std::size_t i = 0; i < kActionCount; ++i)
        controls->keyTexts[i] = &w.create("keyText").add<Label>();
      controls->messageText = &w.create("messageText").add<Label>();
    });
    ASSERT_TRUE(world().loadSceneNow("Controls"));
    frames(1);
  }
  // Press and release get a frame each, so the screen sees them as separate events and no key is
  // still held when the next one is pressed.
  void press(KeyCode code) {
    world().input().queueKeyCode(code, true);
    frames(1);
    world().input().queueKeyCode(code, false);
    frames(1);
  }
  std::string keyShown(Action a) const { return controls->keyTexts[static_cast<std::size_t>(a)]->text; }
  // Reads the label's localisation key rather than its text, so the check does not depend on any
  // translation.
  std::string message() const { return controls->messageText->localizeKey; }
  ControlsController* controls = nullptr;
};

TEST_F(ControlsScreenTest, ANewKeyIsTakenAndSavedATakenOneIsRefusedAndEscapeGivesUp) {
  EXPECT_EQ(keyShown(Action::SteerLeft), "A");
  EXPECT_EQ(keyShown(Action::Pause), "P");
  EXPECT_EQ(keyShown(Action::Autopilot), "F2");

  controls->Choose(static_cast<int>(Action::SteerLeft));
  EXPECT_EQ(controls->waiting(), Action::SteerLeft);
  // D belongs to steer right, so it is refused. Steer left keeps A, and the screen goes on waiting
  // for another key.
  press(KeyCode::D);  // steer right's
  EXPECT_EQ(controls->waiting(), Action::SteerLeft) << "a refused key leaves the wait on";
  EXPECT_EQ(controls->messageText->text, "controlsTaken");
  EXPECT_EQ(world().input().bindings().code(Action::SteerLeft), KeyCode::A);
  for (KeyCode reserved : {KeyCode::Enter, KeyCode::Space, KeyCode::Pause}) {
    // Cleared before each key so that the message must be written anew; otherwise the second and
    // third keys would pass on the text left by the first.
    controls->messageText->text.clear();
    press(reserved);
    EXPECT_EQ(controls->messageText->text, "controlsReserved") << keyCodeName(reserved);
  }
  // Choose is not called again: the wait begun for steer left has lasted through four refused
  // keys, and this free key ends it.
  press(KeyCode::Num7);
  EXPECT_FALSE(controls->waiting());
  // The label shows the short "7", while the save holds the key's full name "Num7", which loading
  // can read back.
  EXPECT_EQ(keyShown(Action::SteerLeft), "7");
  EXPECT_EQ(store.getString(keys::kKeySteerLeft), "Num7");
  // The game still sees Key::A for steer left; binding changes which physical key produces it, not
  // what the rest of the game asks for.
  EXPECT_EQ(world().input().bindings().keyFor(KeyCode::Num7), Key::A);

  controls->Choose(static_cast<int>(Action::Pause));
  // Escape is also the default key for back. While the screen waits for a key it ends the wait,
  // and it is neither bound to pause nor treated as a wish to leave.
  press(KeyCode::Escape);
  EXPECT_FALSE(controls->waiting());
  EXPECT_EQ(message(), "controlsCancelled");
  EXPECT_EQ(world().input().bindings().code(Action::Pause), KeyCode::P);
  EXPECT_EQ(world().sceneName(), "Controls") << "the Escape that gave up does not leave";

  // A reset must clear the save as well as the live bindings, or Num7 would return at the next
  // load.
  controls->ResetToDefaults();
  EXPECT_EQ(keyShown(Action::SteerLeft), "A");
  EXPECT_FALSE(store.hasKey(keys::kKeySteerLeft));
  EXPECT_TRUE(world().input().bindings().isDefault());

  // With no wait running, the same key now leaves the screen. The change is given three frames,
  // because the settings scene is not there at once.
  press(KeyCode::Escape);
  frames(3);
  EXPECT_EQ(world().sceneName(), "Settings");
}

class DeviceHintTest : public WorldTest {};

TEST_F(DeviceHintTest, TheHintFollowsTheLastDeviceAndNamesReboundSteeringKeys) {
  // Held in a local for the whole test, since the label's texts are looked up through it while
  // frames run.
  auto locales = provideLocales(world(), store);
  Label* label = nullptr;
  scenes.add("Level", [&label](World& w) {
    GameObject& o = w.create("tutorialKeysText");
    label = &o.add<Label>();
    auto& hint = o.add<DeviceHint>();
    // Three texts to choose from: keyboard with default keys, keyboard with rebound steering, and
    // gamepad. The test goes through them in the order first, third, second and back to first.
    hint.keyboardKey = "tutorialKeys";
    hint.boundKeyboardKey = "tutorialKeysBound";
    hint.gamepadKey = "tutorialPad";
  });
  ASSERT_TRUE(world().loadSceneNow("Level"));
  frames(1);
  EXPECT_EQ(label->localizeKey, "tutorialKeys");
  EXPECT_EQ(label->text.rfind("Keys: A and D", 0), 0u) << label->text;

  // Moving the stick is enough to make the gamepad the last device used; no button is needed.
  world().input().queuePadStick(-1);
  frames(1);
  EXPECT_EQ(label->localizeKey, "tutorialPad");
  EXPECT_EQ(label->text.rfind("Gamepad: ", 0), 0u) << label->text;

  // The bind alone does not name a device, so the new key is also pressed to bring the hint back
  // from the gamepad to the keyboard.
  ASSERT_EQ(world().input().bindings().bind(Action::SteerLeft, KeyCode::Num4), KeyBindings::Outcome::Bound);
  world().input().queueKeyCode(KeyCode::Num4, true);
  frames(1);
  // The text is put together from the names of the bound keys, so the label has no plain
  // localisation key left. Steer left shows as 4, while steer right is still on D.
  EXPECT_EQ(label->localizeKey, "");
  EXPECT_EQ(label->text.rfind("Keys: 4 and D or the arrow keys.", 0), 0u) << label->text;

  // No key is pressed here: the hint notices the changed bindings by itself within a frame and
  // returns to the plain text.
  world().input().bindings().reset();
  frames(1);
  EXPECT_EQ(label->localizeKey, "tutorialKeys");
}

}  // namespace
}  // namespace brak::test
