// Gamepads and key bindings on the real SDL back end, offscreen: a virtual game controller plugged
// in while the game runs is opened at once, its d-pad, shoulder buttons and left stick hold the
// steering buttons as a finger does, A, B and Start press Enter, Escape and Pause, and unplugging
// it lets go of everything; a rebound keyboard key steers and its old key does nothing.
#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/offscreen_world_test.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "engine/world_fixture.h"
#include "platform/widgets.h"
#include "support/virtual_pad.h"

namespace brak::test {
namespace {

// Counts the pointers held on a steering button.
class PadHeldButton : public BehaviourOf<PadHeldButton> {
 public:
  // The handlers use the comma operator: they count first, then return true.
  int downs = 0, ups = 0;
  bool OnPointerDown(const PointerEvent&) override { return ++downs, true; }
  bool OnPointerUp(const PointerEvent&) override { return ++ups, true; }
  // Counts rather than a flag: with two pointers down and one lifted, the button still reads as
  // held.
  bool held() const { return downs > ups; }
};

class SdlGamepadTest : public OffscreenWorldTest<640, 360> {
 protected:
  void SetUp() override {
    OffscreenWorldTest::SetUp();
    if (IsSkipped()) return;
    world().input().nameSteering("LeftButton", "RightButton", "Horizontal");  // as the game does
    GameObject& canvas = world().create("Canvas");
    canvas.add<Canvas>();
    left = &steeringHalf(canvas, "LeftButton", 0, 0.5f);
    right = &steeringHalf(canvas, "RightButton", 0.5f, 1);
  }
  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
    OffscreenWorldTest::TearDown();
  }
  PadHeldButton& steeringHalf(GameObject& canvas, const char* name, float x0, float x1) {
    GameObject& o = world().create(name, &canvas);
    auto& img = o.add<Image>();
    img.anchorMin = {x0, 0};
    img.anchorMax = {x1, 1};
    img.sizeDelta = {0, 0};
    img.raycastTarget = true;
    return o.add<PadHeldButton>();
  }
  // Plugs in a virtual game controller with every button and axis of the standard layout.
  bool plugIn() {
    padIndex_ = attachVirtualPad();
    if (padIndex_ < 0) return false;
    pad_ = SDL_JoystickOpen(padIndex_);
    return pad_ != nullptr;
  }
  // SDL's events, as the frame loop polls them, then a frame.
  void frame() {
    fe_->poll(world().input());
    frames(1);
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(pad_, b, down ? 1 : 0);
    frame();
  }
  void stick(Sint16 x) {
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, x);
    frame();
  }
  void key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    fe_->handleEvent(&e, world().input());
    frames(1);
  }

  PadHeldButton* left = nullptr;
  PadHeldButton* right = nullptr;
  SDL_Joystick* pad_ = nullptr;
  // Zero is a valid device index, so -1 stands for no device attached.
  int padIndex_ = -1;
};

TEST_F(SdlGamepadTest, APadPluggedInWhileRunningSteersWithTheSteeringButtonsAndConfirms) {
  ASSERT_TRUE(fe_->enableGamepads());
  // Shows that no pad is there beforehand, so the count of 1 further down can only come from the
  // virtual one.
  frame();
  EXPECT_EQ(fe_->gamepadCount(), 0u);
  ASSERT_TRUE(plugIn()) << SDL_GetError();
  frame();
  ASSERT_EQ(fe_->gamepadCount(), 1u) << "the arrival opens the pad";

  struct Case {
    const char* what;
    SDL_GameControllerButton button;  // SDL_CONTROLLER_BUTTON_INVALID: the stick
    Sint16 stickX;
    PadHeldButton* held;
    float axis;
  };
  // The stick is pushed to 30000 of 32767, about 0.92, yet the axis must read exactly 1: past its
  // threshold the stick acts like a button, not in proportion.
  const Case cases[] = {
      {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, left, -1},
      {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, right, 1},
      {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, left, -1},
      {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, right, 1},
      {"stick left", SDL_CONTROLLER_BUTTON_INVALID, -30000, left, -1},
      {"stick right", SDL_CONTROLLER_BUTTON_INVALID, 30000, right, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PadHeldButton* other = c.held == left ? right : left;
    if (c.button != SDL_CONTROLLER_BUTTON_INVALID)
      button(c.button, true);
    else
      stick(c.stickX);
    EXPECT_TRUE(c.held->held());
    EXPECT_FALSE(other->held());
    EXPECT_EQ(world().input().getAxisRaw("Horizontal"), c.axis);
    EXPECT_EQ(world().input().lastDevice(), InputDevice::Gamepad);
    if (c.button != SDL_CONTROLLER_BUTTON_INVALID)
      button(c.button, false);
    else
      stick(0);
    // Each case ends with everything released, so the next one cannot pass on a hold left over
    // from this one.
    EXPECT_FALSE(c.held->held());
    EXPECT_EQ(world().input().getAxisRaw("Horizontal"), 0);
  }

  struct KeyCase {
    SDL_GameControllerButton button;
    Key key;
  };
  for (const KeyCase& c :
       {KeyCase{SDL_CONTROLLER_BUTTON_A, Key::Enter}, KeyCase{SDL_CONTROLLER_BUTTON_B, Key::Escape},
        KeyCase{SDL_CONTROLLER_BUTTON_START, Key::Pause}}) {
    SCOPED_TRACE(static_cast<int>(c.button));
    button(c.button, true);
    // button() has already run a frame, so the press must stay readable after that frame, until
    // the next one.
    EXPECT_TRUE(world().input().getKeyDown(c.key));
    button(c.button, false);
    EXPECT_TRUE(world().input().getKeyUp(c.key));
  }

  // Unplugged mid-turn: the car must not steer on by itself.
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  ASSERT_TRUE(left->held());
  SDL_JoystickClose(pad_);
  // Keeps TearDown from closing the handle again.
  pad_ = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(padIndex_), 0) << SDL_GetError();
  padIndex_ = -1;
  // No button release was sent, so letting go has to follow from the removal alone.
  frame();
  EXPECT_EQ(fe_->gamepadCount(), 0u);
  EXPECT_FALSE(left->held());
  EXPECT_EQ(world().input().getAxisRaw("Horizontal"), 0);
}

TEST_F(SdlGamepadTest, AReboundKeySteersThroughTheBackEndAndItsOldKeyDoesNothing) {
  // Moves steering left from A to J. The presses of A below must then move neither the button nor
  // the axis.
  ASSERT_EQ(world().input().bindings().bind(Action::SteerLeft, KeyCode::J), KeyBindings::Outcome::Bound);
  key(SDL_SCANCODE_A, true);
  EXPECT_FALSE(left->held());
  EXPECT_EQ(world().input().getAxisRaw("Horizontal"), 0);
  key(SDL_SCANCODE_A, false);
  key(SDL_SCANCODE_J, true);
  EXPECT_TRUE(left->held());
  EXPECT_EQ(world().input().getAxisRaw("Horizontal"), -1);
  key(SDL_SCANCODE_J, false);
  EXPECT_FALSE(left->held());
  key(SDL_SCANCODE_LEFT, true);
  EXPECT_TRUE(left->held()) << "the arrow steers whatever the bindings";
  key(SDL_SCANCODE_LEFT, false);
  // Bindings act between the physical key and the game's Key: Backspace now arrives as
  // Key::Escape, and the physical Escape key no longer does.
  ASSERT_EQ(world().input().bindings().bind(Action::Back, KeyCode::Backspace), KeyBindings::Outcome::Bound);
  key(SDL_SCANCODE_BACKSPACE, true);
  EXPECT_TRUE(world().input().getKeyDown(Key::Escape));
  // The frame run here also ends the press seen above, so the last check sees only what the Escape
  // key itself causes.
  key(SDL_SCANCODE_BACKSPACE, false);
  key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_FALSE(world().input().getKeyDown(Key::Escape));
}

}  // namespace
}  // namespace brak::test
