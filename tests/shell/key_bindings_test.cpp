// The key bindings in the saved state, checked on load, and the controls screen that changes
// them: a new key is taken and saved, a taken or reserved key is refused with a message, Escape
// gives up, and the defaults come back with nothing left in the save.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/keys.h"
#include "engine/memory_store.h"
#include "engine/world_fixture.h"
#include "shell/controls_controller.h"
#include "shell/device_hint.h"
#include "shell/key_bindings.h"
#include "support/locales.h"
#include "support/log_capture.h"

namespace brak::test {
namespace {

using Stored = std::vector<std::pair<std::string_view, std::string>>;

// Fills a store, loads it over bindings that were already changed, and compares the result. When
// two actions claim K, steer left keeps it and steer right returns to D. A steer left stored as D
// is refused, because D is steer right's key.
TEST(KeyBindingsStore, StoredKeysAreCheckedOneByOneAndABadOneFallsBackToItsDefault) {
  struct Case {
    const char* what;
    Stored stored;
    KeyCode left, right, pause;
    // One line is expected for each refused entry, so good keys and an empty store log nothing.
    std::size_t logLines;
  };
  const Case cases[] = {
      {"nothing stored", {}, KeyCode::A, KeyCode::D, KeyCode::Pause, 0},
      {"good keys",
       {{keys::kKeySteerLeft, "J"}, {keys::kKeyPause, "Num5"}},
       KeyCode::J,
       KeyCode::D,
       KeyCode::Num5,
       0},
      {"not a key", {{keys::kKeySteerLeft, "Jay"}}, KeyCode::A, KeyCode::D, KeyCode::Pause, 1},
      {"empty", {{keys::kKeyPause, ""}}, KeyCode::A, KeyCode::D, KeyCode::Pause, 1},
      {"reserved", {{keys::kKeyPause, "Space"}}, KeyCode::A, KeyCode::D, KeyCode::Pause, 1},
      {"two on one key",
       {{keys::kKeySteerLeft, "K"}, {keys::kKeySteerRight, "K"}},
       KeyCode::K,
       KeyCode::D,
       KeyCode::Pause,
       1},
      {"a stored key on another's default",
       {{keys::kKeySteerLeft, "D"}},
       KeyCode::A,
       KeyCode::D,
       KeyCode::Pause,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStore store;
    for (const auto& [key, value] : c.stored) store.setString(key, value);
    KeyBindings b;
    // Back is not in the store, so finding Escape on it afterwards proves that loading drops
    // earlier changes instead of adding to them.
    ASSERT_EQ(b.bind(Action::Back, KeyCode::Q), KeyBindings::Outcome::Bound);  // loading starts afresh
    LogCapture log;
    loadKeyBindings(store, b);
    EXPECT_EQ(b.code(Action::SteerLeft), c.left);
    EXPECT_EQ(b.code(Action::SteerRight), c.right);
    EXPECT_EQ(b.code(Action::Pause), c.pause);
    EXPECT_EQ(b.code(Action::Back), KeyCode::Escape);
    EXPECT_EQ(log.lines.size(), c.logLines);
    for (const auto& l : log.lines) EXPECT_EQ(l.rfind("KeyBindings: ", 0), 0u) << l;
    for (const auto& [key, value] : c.stored)
      EXPECT_EQ(store.getString(key), value) << "loading writes nothing";
  }
}

// P is this action's default. Saving after the return to P must remove the entry written for F5,
// not store "P".
TEST(KeyBindingsStore, AnActionAtItsDefaultKeepsNoKeyInTheSave) {
  MemoryStore store;
  KeyBindings b;
  ASSERT_EQ(b.bind(Action::Autopilot, KeyCode::F5), KeyBindings::Outcome::Bound);
  saveKeyBinding(store, b, Action::Autopilot);
  EXPECT_EQ(store.getString(keys::kKeyAutopilot), "F5");
  EXPECT_TRUE(keys::holdsText(keys::kKeyAutopilot));
  ASSERT_EQ(b.bind(Action::Autopilot, KeyCode::P), KeyBindings::Outcome::Bound);
  saveKeyBinding(store, b, Action::Autopilot);
  EXPECT_FALSE(store.hasKey(keys::kKeyAutopilot));
}

// Builds a bare controls screen and drives it with raw key codes. The Settings scene holds one
// empty object and exists only so that leaving the screen has somewhere to go.
class ControlsScreenTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    scenes.add("Settings", [](World& w) { w.create("page"); });
    scenes.add("Controls", [this](World& w) {
      controls = &w.create("ControlsController").add<ControlsController>();
      // Labels are made in the order of the action values, because keyShown() uses an action's
      // value as the index.
      for (std::size_t i = 0; i < kActionCount; ++i)
        controls->keyTexts[i] = &w.create("keyText").add<Label>();
      controls->messageText = &w.create("messageText").add<Label>();
    });
    // A fatal failure in SetUp makes the test body be skipped, so no test goes on to use a null
    // controls pointer.
    ASSERT_TRUE(world().loadSceneNow("Controls"));
    frames(1);
  }
  // Press and release take a frame each. Without the release the key would stay down and pressing
  // it again would be no change.
  void press(KeyCode code) {
    world().input().queueKeyCode(code, true);
    frames(1);
    world().input().queueKeyCode(code, false);
    frames(1);
  }
  std::string keyShown(Action a) const { return controls->keyTexts[static_cast<std::size_t>(a)]->text; }
  std::string message() const { return controls->messageText->localizeKey; }
  // Null until the Controls scene has been built, which SetUp does.
  ControlsController* controls = nullptr;
};

TEST_F(ControlsScreenTest, ANewKeyIsTakenAndSavedATakenOneIsRefusedAndEscapeGivesUp) {
  EXPECT_EQ(keyShown(Action::SteerLeft), "A");
  EXPECT_EQ(keyShown(Action::Pause), "Pause");

  controls->Choose(static_cast<int>(Action::SteerLeft));
  EXPECT_EQ(controls->waiting(), Action::SteerLeft);
  press(KeyCode::D);  // steer right's
  EXPECT_EQ(controls->waiting(), Action::SteerLeft) << "a refused key leaves the wait on";
  // No locale table is provided in this test, and the text read here is the message key itself.
  EXPECT_EQ(controls->messageText->text, "controlsTaken");
  EXPECT_EQ(world().input().bindings().code(Action::SteerLeft), KeyCode::A);
  // Choose is not called again: the wait survives both refusals, and the Num7 press that follows
  // still lands on steer left.
  press(KeyCode::Enter);
  EXPECT_EQ(controls->messageText->text, "controlsReserved");
  press(KeyCode::Num7);
  EXPECT_FALSE(controls->waiting());
  EXPECT_EQ(keyShown(Action::SteerLeft), "7");
  // The save holds the code's name, "Num7", while the screen shows the shorter "7".
  EXPECT_EQ(store.getString(keys::kKeySteerLeft), "Num7");
  // The physical key now maps to the logical Key::A, so code that asks for Key::A follows the new
  // binding without knowing about it.
  EXPECT_EQ(world().input().bindings().keyFor(KeyCode::Num7), Key::A);

  controls->Choose(static_cast<int>(Action::Pause));
  press(KeyCode::Escape);
  EXPECT_FALSE(controls->waiting());
  EXPECT_EQ(message(), "controlsCancelled");
  EXPECT_EQ(world().input().bindings().code(Action::Pause), KeyCode::Pause);
  EXPECT_EQ(world().sceneName(), "Controls") << "the Escape that gave up does not leave";

  controls->ResetToDefaults();
  EXPECT_EQ(keyShown(Action::SteerLeft), "A");
  EXPECT_FALSE(store.hasKey(keys::kKeySteerLeft));
  EXPECT_TRUE(world().input().bindings().isDefault());

  // Nothing is being waited for now, so the same key that only gave up the choice earlier leaves
  // the screen. The extra frames give the scene change time to finish.
  press(KeyCode::Escape);
  frames(3);
  EXPECT_EQ(world().sceneName(), "Settings");
}

class DeviceHintTest : public WorldTest {};

// Switches from keyboard to gamepad and back, checking both the label's key and the translated
// text. Rebinding alone does not bring the keyboard hint back here; the test also presses the new
// key, to make the keyboard the last device used.
TEST_F(DeviceHintTest, TheHintFollowsTheLastDeviceAndNamesReboundSteeringKeys) {
  auto locales = provideLocales(world(), store);
  Label* label = nullptr;
  scenes.add("Level", [&label](World& w) {
    GameObject& o = w.create("tutorialKeysText");
    label = &o.add<Label>();
    auto& hint = o.add<DeviceHint>();
    hint.keyboardKey = "tutorialKeys";
    hint.boundKeyboardKey = "tutorialKeysBound";
    hint.gamepadKey = "tutorialPad";
  });
  ASSERT_TRUE(world().loadSceneNow("Level"));
  frames(1);
  EXPECT_EQ(label->localizeKey, "tutorialKeys");
  EXPECT_EQ(label->text.rfind("Keys: A and D", 0), 0u) << label->text;

  world().input().queuePadStick(-1);
  frames(1);
  EXPECT_EQ(label->localizeKey, "tutorialPad");
  EXPECT_EQ(label->text.rfind("Gamepad: ", 0), 0u) << label->text;

  ASSERT_EQ(world().input().bindings().bind(Action::SteerLeft, KeyCode::Num4), KeyBindings::Outcome::Bound);
  world().input().queueKeyCode(KeyCode::Num4, true);
  frames(1);
  // A hint that names rebound keys has text filled in for the current binding, so the label
  // carries no localizeKey of its own.
  EXPECT_EQ(label->localizeKey, "");
  EXPECT_EQ(label->text.rfind("Keys: 4 and D or the arrow keys.", 0), 0u) << label->text;

  // No input is queued here, so the plain hint returns because the hint notices the changed
  // bindings on the next frame.
  world().input().bindings().reset();
  frames(1);
  EXPECT_EQ(label->localizeKey, "tutorialKeys");
}

}  // namespace
}  // namespace brak::test
