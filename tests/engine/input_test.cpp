// Keys, the steering axis and its names, and pointer routing to widgets.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "world_fixture.h"

namespace brak::test {
namespace {

// The input layer with its steering named as the game names it at boot.
struct GameInput : Input {
  // A plain Input has no steering names, so tests that ask for "Horizontal" or expect "LeftButton"
  // in the pointer queue use this one instead.
  GameInput() { nameSteering("LeftButton", "RightButton", "Horizontal"); }
};

// The axis moves 0.3 in a frame of 0.1 s, a rate of 3 a second, so the expected values are
// multiples of 0.3 until the limit of 1 is met.
TEST(Input, KeysGoDownAndUpForOneFrameAndTheAxisEasesInAndOut) {
  GameInput in;
  constexpr float dt = 0.1f;
  in.queueKey(Key::D, true);
  in.beginFrame(dt);
  EXPECT_TRUE(in.getKeyDown(Key::D));
  EXPECT_TRUE(in.getKey(Key::D));
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.3f, 1e-6);
  // The second frame queues nothing new: the press lasts one frame as an edge, while the held key
  // goes on moving the axis from 0.3 to 0.6.
  in.beginFrame(dt);
  EXPECT_FALSE(in.getKeyDown(Key::D));
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.6f, 1e-6);
  // Five more steps of 0.3 from 0.6 would come to 2.1; the axis must stop at 1.
  for (int i = 0; i < 5; ++i) in.beginFrame(dt);
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 1.0f);

  // Both changes land in one frame with the axis at 1. Easing back would give 0.7; the axis drops
  // to 0 first and then takes one step to the left, which gives -0.3. The raw axis has no easing
  // and reads -1 at once.
  in.queueKey(Key::D, false);
  in.queueKey(Key::Left, true);
  in.beginFrame(dt);
  EXPECT_TRUE(in.getKeyUp(Key::D));
  EXPECT_NEAR(in.getAxis("Horizontal"), -0.3f, 1e-6) << "a reversal snaps through 0";
  EXPECT_EQ(in.getAxisRaw("Horizontal"), -1);
  // With nothing held the axis returns by the same step, so -0.3 is back at 0 after one frame.
  in.queueKey(Key::Left, false);
  in.beginFrame(dt);
  EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 0.0f);
  // A name that was not given to nameSteering reads 0.
  EXPECT_EQ(in.getAxis("Vertical"), 0);
}

// A steering half held or let go of after the frame's keys were applied moves the axis as that
// side's key would have from the frame's start; two pointers on one half hold it until both let
// go, and a half let go of whoever holds it (its widget went away) stops steering at once.
TEST(Input, ASteeringHalfMovesTheAxisAsItsKeyDoesFromTheStartOfTheFrame) {
  constexpr float dt = 0.1f;
  GameInput keys, halves;
  // Runs one frame on two inputs that differ in order: the key is queued before beginFrame, the
  // half is held or let go of after it. The values are compared exactly, so a late hold has to
  // make up the whole frame's movement and not start a frame behind.
  const auto both = [&](auto&& keyStep, auto&& halfStep) {
    keyStep();
    keys.beginFrame(dt);
    halves.beginFrame(dt);
    halfStep();
    EXPECT_EQ(halves.getAxis("Horizontal"), keys.getAxis("Horizontal"));
    EXPECT_EQ(halves.getAxisRaw("Horizontal"), keys.getAxisRaw("Horizontal"));
  };
  // The first argument is the side, 0 for left and 1 for right, and the second is the pointer that
  // holds it. Side 0 is matched here against the A key.
  both([&] { keys.queueKey(Key::A, true); }, [&] { halves.holdSteeringButton(0, 1, true); });
  EXPECT_NEAR(halves.getAxis("Horizontal"), -0.3f, 1e-6);
  both([] {}, [&] { halves.holdSteeringButton(0, 2, true); });  // a second finger
  both([] {}, [&] { halves.holdSteeringButton(0, 1, false); });
  // Three frames on the left give 3 x -0.3 = -0.9. Had the first pointer's release freed the side,
  // the last step would have gone back towards 0.
  EXPECT_NEAR(halves.getAxis("Horizontal"), -0.9f, 1e-6) << "the second finger still holds it";
  // A reversal onto the right half, as a thumb hands over.
  both(
      [&] {
        // Both key changes go into the same frame, so the axis turns from -0.9 straight to 0.3, as
        // in a reversal between two keys.
        keys.queueKey(Key::A, false);
        keys.queueKey(Key::D, true);
      },
      [&] {
        // Pointer 2 still holds the left half at this point. It lets go there before it takes the
        // right half, so the two sides are not held together when the axis is compared.
        halves.holdSteeringButton(0, 2, false);
        halves.holdSteeringButton(1, 2, true);
      });
  EXPECT_NEAR(halves.getAxis("Horizontal"), 0.3f, 1e-6);
  // This release names no pointer: it drops pointer 2's hold on the right half without an up from
  // that pointer.
  both([&] { keys.queueKey(Key::D, false); }, [&] { halves.releaseSteeringButton(1); });
  EXPECT_FLOAT_EQ(halves.getAxis("Horizontal"), 0.0f);
  // A side that is neither does nothing.
  both([] {}, [&] { halves.holdSteeringButton(2, 1, true); });
  EXPECT_EQ(halves.getAxisRaw("Horizontal"), 0);
}

// What the queue holds for the steering buttons this frame: "down LeftButton#2000" and the like.
std::vector<std::string> queuedSteering(Input& in) {
  // Read this before the next step of a test queues more, since it empties the queue as it goes.
  // An entry that did not come from a key or the pad gets a suffix, so it fails the comparison
  // with the plain expected text.
  std::vector<std::string> out;
  for (const PointerAction& p : in.pendingPointers())
    out.push_back(std::string(p.kind == PointerAction::Kind::Down ? "down " : "up ") + p.widget + "#" +
                  std::to_string(p.pointerId) + (p.fromKey ? "" : " (not from a key)"));
  // Without this, a second call in the same frame would report the first call's entries again, and
  // the checks that a further press queues nothing would fail.
  in.clearPointers();
  return out;
}

// The steering's names are the game's: the steering keys and a gamepad hold the widgets it named
// and move the axis it named. The input layer has none of its own: before the game names them
// they hold no widget and no axis moves, "Horizontal" included.
TEST(InputSteeringNames, TheKeysAndThePadHoldTheWidgetsAndMoveTheAxisThatTheGameNamed) {
  struct Case {
    const char *left, *right, *axis;  // all null: nothing named
    std::vector<std::string> byKey;   // queued by A going down
    std::vector<std::string> byPad;   // then by A up and the d-pad's right down
    float named;                      // the named axis (raw) with A held; the opposite with the pad
    float horizontal;                 // the same of "Horizontal"
  };
  // The third case names an axis other than "Horizontal", so "Horizontal" must stay at 0 while
  // "Wheel" moves. The up carries the same pointer id as its down, and a key and the pad use
  // different ids.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, {}, {}, 0, 0},
      {"LeftButton",
       "RightButton",
       "Horizontal",
       {"down LeftButton#1001"},
       {"up LeftButton#1001", "down RightButton#2001"},
       -1,
       -1},
      {"SteerWest",
       "SteerEast",
       "Wheel",
       {"down SteerWest#1001"},
       {"up SteerWest#1001", "down SteerEast#2001"},
       -1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis ? c.axis : "nothing named");
    Input in;
    if (c.axis) in.nameSteering(c.left, c.right, c.axis);
    // A string_view must not be built from a null pointer, so the case with nothing named asks for
    // an empty axis name.
    const std::string_view axis = c.axis ? c.axis : "";
    // The hold on the steering widget is queued as soon as the key code is reported, so it is read
    // before beginFrame; the key state and the axis change in beginFrame.
    in.queueKeyCode(KeyCode::A, true);
    EXPECT_EQ(queuedSteering(in), c.byKey);
    in.beginFrame(0.1f);
    EXPECT_TRUE(in.getKey(Key::A)) << "the key is held whatever the names";
    EXPECT_EQ(in.getAxisRaw(axis), c.named);
    EXPECT_NEAR(in.getAxis(axis), 0.3f * c.named, 1e-6);
    EXPECT_EQ(in.getAxisRaw("Horizontal"), c.horizontal);
    EXPECT_NEAR(in.getAxis("Horizontal"), 0.3f * c.horizontal, 1e-6);
    // A goes up before the d-pad goes down, and the queue must keep that order: the up of the left
    // widget comes first, then the down of the right one.
    in.queueKeyCode(KeyCode::A, false);
    in.queuePadButton(PadButton::DpadRight, true);
    EXPECT_EQ(queuedSteering(in), c.byPad);
    in.beginFrame(0.1f);
    EXPECT_TRUE(in.getKey(Key::PadRight));
    EXPECT_EQ(in.getAxisRaw(axis), -c.named);
    // For a case value of 0 the negation gives -0, which compares equal to 0, so the unnamed case
    // needs no branch of its own.
    EXPECT_EQ(in.getAxisRaw("Horizontal"), -c.horizontal);
  }
}

TEST(KeyBindingsTable, BindingRefusesTakenAndReservedKeysAndKeepsOneKeyPerAction) {
  // One table is carried through all the rows below, so their order matters: a row sees the keys
  // that earlier rows bound.
  KeyBindings b;
  EXPECT_TRUE(b.isDefault());
  struct Case {
    Action action;
    KeyCode code;
    KeyBindings::Outcome outcome;
    KeyCode after;  // the action's key afterwards
  };
  // The first row gives J to steer left, which is why steer right is refused J in the second.
  // Steer right later moves to the right arrow and frees D, so fullscreen can take D. An arrow can
  // be bound to steering but is reserved for autopilot, and binding J to steer left again succeeds
  // because the key is its own. A refused bind leaves the action's old key in place.
  const Case cases[] = {
      {Action::SteerLeft, KeyCode::J, KeyBindings::Outcome::Bound, KeyCode::J},
      {Action::SteerRight, KeyCode::J, KeyBindings::Outcome::Taken, KeyCode::D},
      {Action::Pause, KeyCode::Escape, KeyBindings::Outcome::Taken, KeyCode::P},
      {Action::Pause, KeyCode::Space, KeyBindings::Outcome::Reserved, KeyCode::P},
      {Action::Autopilot, KeyCode::Pause, KeyBindings::Outcome::Reserved, KeyCode::F2},
      {Action::Autopilot, KeyCode::P, KeyBindings::Outcome::Taken, KeyCode::F2},
      {Action::Back, KeyCode::Enter, KeyBindings::Outcome::Reserved, KeyCode::Escape},
      {Action::Autopilot, KeyCode::Left, KeyBindings::Outcome::Reserved, KeyCode::F2},
      {Action::SteerRight, KeyCode::Right, KeyBindings::Outcome::Bound, KeyCode::Right},
      {Action::SteerLeft, KeyCode::J, KeyBindings::Outcome::Bound, KeyCode::J},
      {Action::Fullscreen, KeyCode::D, KeyBindings::Outcome::Bound, KeyCode::D},
      {Action::Back, KeyCode::None, KeyBindings::Outcome::Reserved, KeyCode::Escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(keyCodeName(c.code)) + " for action " +
                 std::to_string(static_cast<int>(c.action)));
    EXPECT_EQ(b.bind(c.action, c.code), c.outcome);
    EXPECT_EQ(b.code(c.action), c.after);
  }
  EXPECT_FALSE(b.isDefault());
  // A Key stands for an action under its default key's name, so code that asks for Key::A keeps
  // working when steer left sits on J. In the same way the D key now yields Key::F11,
  // fullscreen's.
  EXPECT_EQ(b.keyFor(KeyCode::J), Key::A);
  EXPECT_EQ(b.keyFor(KeyCode::D), Key::F11) << "D was freed by steer right and taken by fullscreen";
  EXPECT_EQ(b.keyFor(KeyCode::A), std::nullopt) << "A was freed by steer left";
  EXPECT_EQ(b.keyFor(KeyCode::Left), Key::Left) << "the arrows steer whatever the bindings";
  EXPECT_EQ(b.keyFor(KeyCode::Pause), Key::Pause) << "the Pause key pauses whatever the bindings";
  EXPECT_EQ(b.keyFor(KeyCode::P), Key::Pause);
  EXPECT_EQ(b.keyFor(KeyCode::F2), Key::Autopilot);
  b.reset();
  EXPECT_TRUE(b.isDefault());
  EXPECT_EQ(b.keyFor(KeyCode::A), Key::A);
}

TEST(KeyBindingsTable, KeyCodeNamesGoBothWays) {
  // The loop runs up to Count, so a code added before Count is checked without a change here. It
  // starts at 1 and leaves out the code with value 0.
  for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
    const auto code = static_cast<KeyCode>(i);
    EXPECT_EQ(keyCodeFromName(keyCodeName(code)), code) << keyCodeName(code);
  }
  // Names match exactly: a lower-case letter, a trailing space and numbers past the known keys are
  // refused rather than mended.
  for (const char* bad : {"", "a", "Num10", "F13", "Escape "})
    EXPECT_EQ(keyCodeFromName(bad), std::nullopt) << bad;
}

TEST(InputKeyCodes, AReboundKeySteersAndHoldsItsSteeringButtonAndTheOldOneDoesNothing) {
  GameInput in;
  // The rest of the test depends on this binding, so a refusal ends it here.
  ASSERT_EQ(in.bindings().bind(Action::SteerLeft, KeyCode::J), KeyBindings::Outcome::Bound);
  in.queueKeyCode(KeyCode::A, true);
  EXPECT_TRUE(queuedSteering(in).empty());
  in.queueKeyCode(KeyCode::J, true);
  EXPECT_EQ(queuedSteering(in), std::vector<std::string>{"down LeftButton#1001"});
  in.beginFrame(0.1f);
  // The J key arrives as Key::A, steer left's Key, whichever keyboard key is bound to it.
  EXPECT_TRUE(in.getKeyDown(Key::A));
  EXPECT_EQ(in.getAxisRaw("Horizontal"), -1);
  EXPECT_EQ(in.keyCodeDown(), KeyCode::A) << "the first key down this frame, bound or not";
  in.queueKeyCode(KeyCode::J, false);
  EXPECT_EQ(queuedSteering(in), std::vector<std::string>{"up LeftButton#1001"});
  // A has not been let go of, yet the axis returns to 0, because an unbound key steers nothing.
  // keyCodeDown is None because it reports presses of the current frame, and none came.
  in.beginFrame(0.1f);
  EXPECT_EQ(in.getAxisRaw("Horizontal"), 0);
  EXPECT_EQ(in.keyCodeDown(), KeyCode::None);
}

TEST(InputGamepad, EveryWayOfSteeringASideHoldsOneButtonUntilTheLastLetsGo) {
  GameInput in;
  in.queuePadButton(PadButton::DpadLeft, true);
  EXPECT_EQ(queuedSteering(in), std::vector<std::string>{"down LeftButton#2000"});
  // The d-pad, the shoulder and the stick share one hold per side. Further ways of steering left
  // add to it without a second down, and the up comes when the last of the three lets go.
  in.queuePadButton(PadButton::LeftShoulder, true);
  in.queuePadStick(-0.9f);
  EXPECT_TRUE(queuedSteering(in).empty()) << "the side is held already";
  in.beginFrame(0.1f);
  EXPECT_TRUE(in.getKey(Key::PadLeft));
  EXPECT_EQ(in.getAxisRaw("Horizontal"), -1);
  EXPECT_EQ(in.lastDevice(), InputDevice::Gamepad);
  in.queuePadButton(PadButton::DpadLeft, false);
  in.queuePadButton(PadButton::LeftShoulder, false);
  EXPECT_TRUE(queuedSteering(in).empty()) << "the stick still holds it";
  // The stick has two thresholds. At 0.4 it keeps a side that is already held but does not press a
  // free one, so a stick resting near one value does not flicker. The values here place the
  // release point between 0.2 and 0.4 and the press point between 0.4 and 0.6.
  in.queuePadStick(-0.4f);
  EXPECT_TRUE(queuedSteering(in).empty()) << "above the release point";
  in.queuePadStick(-0.2f);
  EXPECT_EQ(queuedSteering(in), std::vector<std::string>{"up LeftButton#2000"});
  in.queuePadStick(-0.4f);
  EXPECT_TRUE(queuedSteering(in).empty()) << "below the press point";
  // A positive stick value steers right, so one report moves the stick from a free left side to a
  // press of the right.
  in.queuePadStick(0.6f);
  EXPECT_EQ(queuedSteering(in), std::vector<std::string>{"down RightButton#2001"});
  // The shoulder joins the stick on the right side, so releasePad has two holds to drop and must
  // still queue a single up.
  in.queuePadButton(PadButton::RightShoulder, true);
  in.beginFrame(0.1f);
  EXPECT_EQ(in.getAxisRaw("Horizontal"), 1);
  in.releasePad();
  EXPECT_EQ(queuedSteering(in), std::vector<std::string>{"up RightButton#2001"}) << "unplugged";
  in.beginFrame(0.1f);
  EXPECT_EQ(in.getAxisRaw("Horizontal"), 0);
  // A stick value that is not a number must neither press a side nor count as a hold.
  in.queuePadStick(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(queuedSteering(in).empty());
}

TEST(InputGamepad, AConfirmsBGoesBackStartPausesAndTheLastDeviceFollows) {
  struct Case {
    PadButton button;
    Key key;
  };
  for (const Case& c :
       {Case{PadButton::A, Key::Enter}, Case{PadButton::B, Key::Escape}, Case{PadButton::Start, Key::Pause},
        Case{PadButton::DpadUp, Key::Up}, Case{PadButton::DpadDown, Key::Down}}) {
    SCOPED_TRACE(static_cast<int>(c.button));
    // A fresh input for each button, so the last device starts as Pointer and no earlier button is
    // still down.
    Input in;
    EXPECT_EQ(in.lastDevice(), InputDevice::Pointer);
    in.queuePadButton(c.button, true);
    in.beginFrame(0.1f);
    EXPECT_TRUE(in.getKeyDown(c.key));
    EXPECT_EQ(in.lastDevice(), InputDevice::Gamepad);
    EXPECT_TRUE(queuedSteering(in).empty());
    // releasePad queues the ups; they show as key-up in the next frame, like an ordinary release.
    in.releasePad();
    in.beginFrame(0.1f);
    EXPECT_TRUE(in.getKeyUp(c.key)) << "an unplugged pad lets go of its buttons";
    // The last device changes when the event is queued, before a frame begins.
    in.queueKeyCode(KeyCode::Space, true);
    EXPECT_EQ(in.lastDevice(), InputDevice::Keyboard);
  }
  Input in;
  in.queuePadButton(PadButton::A, true);
  in.queuePointer({PointerAction::Kind::Down, {5, 5}, 1, {}});
  EXPECT_EQ(in.lastDevice(), InputDevice::Pointer) << "a touch or a mouse is a device of its own";
  in.queueKey(Key::Escape, true);
  EXPECT_EQ(in.lastDevice(), InputDevice::Keyboard);
}

TEST(InputAppPause, TheFocusAndAnUnpluggedPadInUseMoveTheAppPauseKey) {
  // What the devices report, in order, and what AppPause does in the frame that follows.
  enum class Report { PadUsed, KeyUsed, FocusLost, FocusGained, PadUnplugged };
  struct Case {
    const char* what;
    std::vector<Report> reports;
    // Down and up can both be true in one frame: a press and a release queued before the same
    // beginFrame are both reported, and the key ends up not held.
    bool wentDown, wentUp, held;
    InputDevice device;
  };
  // Unplugging the pad that was used last pauses with a press and a release in the same frame, so
  // nothing stays held. If the keyboard was used since, unplugging does nothing. If the focus is
  // already lost, the key is down and must stay down: the unplugging must not release it, or the
  // game would see the focus as back.
  const Case cases[] = {
      {"focus lost", {Report::KeyUsed, Report::FocusLost}, true, false, true, InputDevice::Keyboard},
      {"focus back", {Report::FocusLost, Report::FocusGained}, true, true, false, InputDevice::Pointer},
      {"the pad in use unplugged",
       {Report::PadUsed, Report::PadUnplugged},
       true,
       true,
       false,
       InputDevice::Gamepad},
      {"a pad unplugged while the keyboard plays",
       {Report::PadUsed, Report::KeyUsed, Report::PadUnplugged},
       false,
       false,
       false,
       InputDevice::Keyboard},
      {"the pad unplugged while away",
       {Report::PadUsed, Report::FocusLost, Report::PadUnplugged},
       true,
       false,
       true,
       InputDevice::Gamepad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input in;
    // All the reports are queued before the single beginFrame below, so the flags describe their
    // combined effect in one frame.
    for (Report r : c.reports) {
      switch (r) {
        case Report::PadUsed:
          // Press and release together make the pad the last device used without leaving a button
          // held.
          in.queuePadButton(PadButton::A, true);
          in.queuePadButton(PadButton::A, false);
          break;
        case Report::KeyUsed:
          in.queueKeyCode(KeyCode::Space, true);
          in.queueKeyCode(KeyCode::Space, false);
          break;
        case Report::FocusLost:
          in.queueAppPause(true);
          break;
        case Report::FocusGained:
          in.queueAppPause(false);
          break;
        case Report::PadUnplugged:
          in.padUnplugged();
          break;
      }
    }
    in.beginFrame(0.1f);
    EXPECT_EQ(in.getKeyDown(Key::AppPause), c.wentDown);
    EXPECT_EQ(in.getKeyUp(Key::AppPause), c.wentUp);
    EXPECT_EQ(in.getKey(Key::AppPause), c.held);
    EXPECT_EQ(in.lastDevice(), c.device) << "the application pause is no device the player used";
  }
}

TEST(InputKeyCodes, TheUpAndDownArrowsAreTheFocusKeysWhateverTheBindingsAndATakenPressIsGone) {
  Input in;
  // The same input serves both arrows, so each round ends with a release and a frame; the second
  // then starts with nothing held.
  for (KeyCode code : {KeyCode::Up, KeyCode::Down}) {
    SCOPED_TRACE(std::string(keyCodeName(code)));
    EXPECT_TRUE(KeyBindings::isReserved(code));
    EXPECT_EQ(in.bindings().bind(Action::Pause, code), KeyBindings::Outcome::Reserved);
    in.queueKeyCode(code, true);
    in.beginFrame(0.1f);
    const Key k = code == KeyCode::Up ? Key::Up : Key::Down;
    EXPECT_TRUE(in.getKeyDown(k));
    EXPECT_EQ(in.getAxisRaw("Horizontal"), 0) << "they steer nothing";
    EXPECT_TRUE(queuedSteering(in).empty());
    in.queueKeyCode(code, false);
    in.beginFrame(0.1f);
  }
  // The focus took an Enter: the screen sees neither the key nor the keyboard key that pressed it.
  in.queueKeyCode(KeyCode::Enter, true);
  in.beginFrame(0.1f);
  ASSERT_TRUE(in.getKeyDown(Key::Enter));
  ASSERT_EQ(in.keyCodeDown(), KeyCode::Enter);
  // Taking the press clears the key-down edge and the keyboard code for this frame but leaves the
  // key held, so a screen that polls later in the frame does not act on the same Enter.
  in.takeKeyDown(Key::Enter);
  EXPECT_FALSE(in.getKeyDown(Key::Enter));
  EXPECT_TRUE(in.getKey(Key::Enter)) << "still held";
  EXPECT_EQ(in.keyCodeDown(), KeyCode::None);
}

// Both handlers return the count after adding one, which is not zero and so converts to true. The
// Button on the same object still gets its click.
class Counter : public BehaviourOf<Counter> {
 public:
  int downs = 0, ups = 0;
  bool OnPointerDown(const PointerEvent&) override { return ++downs; }
  bool OnPointerUp(const PointerEvent&) override { return ++ups; }
};

class PointerTest : public WorldTest {
 protected:
  // Two full-screen buttons; "top" is later in the hierarchy, so it is drawn over "bottom".
  void build() {
    // The scene is registered first and its builder runs in loadSceneNow, so find("top") and
    // button() work only after build().
    scenes.add("S", [this](World& w) {
      GameObject& canvas = w.create("Canvas");
      canvas.add<Canvas>();
      for (const char* name : {"bottom", "top"}) {
        GameObject& o = w.create(name, &canvas);
        auto& img = o.add<Image>();
        img.fill();
        img.raycastTarget = true;
        o.add<Button>().onClick.subscribe([this, name] { clicks.emplace_back(name); });
      }
    });
    world().loadSceneNow("S");
  }
  // Down and Up share a pointer id and a point, and the empty widget name leaves the routing to
  // the position. Both are handled in the one frame that follows.
  void tap(Vec2 at) {
    world().input().queuePointer({PointerAction::Kind::Down, at, 0, {}});
    world().input().queuePointer({PointerAction::Kind::Up, at, 0, {}});
    frames(1);
  }
  // Neither lookup is checked for null, so the name must be that of an object that exists and has
  // a Button.
  Button& button(const char* name) { return *world().find(name)->get<Button>(); }
  // Names collect over the whole test, so a later expectation lists the earlier clicks too unless
  // the test clears them.
  std::vector<std::string> clicks;
};

TEST_F(PointerTest, TheTopmostWidgetTakesTheClick) {
  build();
  tap({100, 100});
  EXPECT_EQ(clicks, std::vector<std::string>{"top"});

  button("top").interactable = false;
  tap({100, 100});
  EXPECT_EQ(clicks, std::vector<std::string>{"top"})
      << "a button that cannot be used takes the click and does nothing";

  // The group goes on the same object as the button and opens it to hits, so the tap falls through
  // to the full-screen button beneath.
  world().find("top")->add<WidgetGroup>().blocksRaycasts = false;
  tap({100, 100});
  EXPECT_EQ(clicks, (std::vector<std::string>{"top", "bottom"})) << "a group that lets input through";

  tap({-5, 100});
  EXPECT_EQ(clicks.size(), 2u) << "off the screen";
}

TEST_F(PointerTest, AMaskLetsHitsReachItsSubtreeOnlyInsideItsRectangle) {
  build();
  // A 50 x 50 window in the middle of the screen, over "top", holding a 400 x 400 button.
  GameObject& window = world().create("Window", world().find("Canvas"));
  // The window is a plain Widget with no raycastTarget set; its part in the test is to bound the
  // mask, and the button inside is what takes the hits.
  window.add<Widget>().sizeDelta = {50, 50};
  window.add<RectMask>();
  GameObject& inside = world().create("Inside", &window);
  auto& img = inside.add<Image>();
  img.sizeDelta = {400, 400};
  img.raycastTarget = true;
  inside.add<Button>().onClick.subscribe([this] { clicks.emplace_back("inside"); });
  // The widgets here keep their default anchors, which put them in the middle, so the taps are
  // measured from the centre of the screen.
  const Vec2 middle = Canvas::screenSize() * 0.5f;
  tap(middle);
  // An offset of 100 is past the window's half-width of 25 but within the button's half-width of
  // 200. The mask therefore sends this tap to "top", and with the mask disabled the same point
  // reaches "inside".
  tap(middle + Vec2{100, 0});  // on the button, outside the window
  window.get<RectMask>()->setEnabled(false);
  tap(middle + Vec2{100, 0});
  EXPECT_EQ(clicks, (std::vector<std::string>{"inside", "top", "inside"}));
}

TEST_F(PointerTest, AScriptedPressGoesToTheNamedWidgetAndAReleaseElsewhereIsNoClick) {
  build();
  auto& held = world().find("bottom")->add<Counter>();
  // The widget's name replaces the position, which stays at its default. "bottom" is wholly
  // covered by "top", so a tap by position would not reach it.
  world().input().queuePointer({PointerAction::Kind::Down, {}, 0, "bottom"});
  frames(1);
  EXPECT_EQ(held.downs, 1);
  world().input().queuePointer({PointerAction::Kind::Up, {}, 0, "bottom"});
  frames(1);
  EXPECT_EQ(held.ups, 1);
  EXPECT_TRUE(clicks.empty()) << "a press and a release are no click";
  // Click is a kind of its own and includes a press, which takes the down count from 1 to 2.
  world().input().queuePointer({PointerAction::Kind::Click, {}, 0, "bottom"});
  frames(1);
  EXPECT_EQ(held.downs, 2) << "every behaviour of the object gets the event";
  EXPECT_EQ(clicks, std::vector<std::string>{"bottom"}) << "named: it goes to the widget even if covered";
  clicks.clear();

  // A press that is dragged off and released is no click.
  world().input().queuePointer({PointerAction::Kind::Down, {10, 10}, 1, {}});
  // Both points lie on the full-screen "top", so the press does not leave its widget; a move of 10
  // between down and up is enough to make it no click.
  world().input().queuePointer({PointerAction::Kind::Move, {20, 10}, 1, {}});
  world().input().queuePointer({PointerAction::Kind::Up, {20, 10}, 1, {}});
  frames(1);
  EXPECT_TRUE(clicks.empty());

  std::vector<std::string> logged;
  // The sink writes to a local vector, so the previous sink is put back as soon as the frame is
  // done, before that vector goes out of scope.
  auto previous = setLogSink([&](std::string_view t) { logged.emplace_back(t); });
  // A widget that exists but is inactive counts as not shown: the named click is dropped with one
  // log line.
  world().find("top")->setActive(false);
  world().input().queuePointer({PointerAction::Kind::Click, {}, 0, "top"});
  frames(1);
  setLogSink(std::move(previous));
  EXPECT_EQ(logged, std::vector<std::string>{"input: no shown widget named top"});
}

TEST_F(WorldTest, AnimatorsPlayNamedStatesAndReportThem) {
  scenes.add("S", [](World& w) {
    auto& a = w.create("FadePanel").add<Animator>();
    // A state is a name and a length in seconds.
    a.states = {{"FadeIn", 1.0f}, {"FadeOut", 0.5f}};
    a.unscaledTime = true;
  });
  world().setTracing(true);
  world().loadSceneNow("S");
  auto& anim = *world().find("FadePanel")->get<Animator>();
  // Tracing was on while the scene loaded, so this empties the list; the last check then sees what
  // Play recorded and nothing from the load.
  world().takeEvents();
  anim.Play("FadeOut");
  world().setTimeScale(0);
  // 15 frames come to 0.25 s at 60 frames a second, half of FadeOut's 0.5 s, hence the 0.5
  // expected below.
  frames(15);
  EXPECT_TRUE(anim.isPlaying("FadeOut"));
  EXPECT_NEAR(anim.normalizedTime(), 0.5f, 1e-3) << "unscaled: it plays while time stands still";
  std::vector<std::string> logged;
  auto previous = setLogSink([&](std::string_view t) { logged.emplace_back(t); });
  // Play with an unknown name logs a line, keeps the current state and records no event, so the
  // trace at the end holds FadeOut alone.
  anim.Play("Spin");
  setLogSink(std::move(previous));
  EXPECT_EQ(anim.currentState(), "FadeOut");
  EXPECT_EQ(logged, std::vector<std::string>{"animator FadePanel: no state Spin"});
  EXPECT_EQ(world().takeEvents(), std::vector<std::string>{"anim:FadePanel:FadeOut"});
}

}  // namespace
}  // namespace brak::test
