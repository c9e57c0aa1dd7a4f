// Input as game code reads it: keys that went down or up this frame, held keys, the steering
// axis, and pointer events (down, up, click, drag) that the frame loop routes to widgets.
// Devices and input scripts feed the same queue, which is applied at the start of a frame.
//
// Keys are the game's: the steering keys `A` and `D` stand for the steer-left and steer-right
// actions, whichever keyboard key is bound to them. A keyboard reports its physical keys
// (`KeyCode`), which the key bindings turn into the game's keys; a gamepad reports its buttons
// and its left stick, which steer by holding the steering buttons as a finger does. The game
// names the steering buttons and the axis (Input::nameSteering); the input layer knows no names
// of its own.
//
// Sections: keys, key codes and bindings, gamepads, pointer actions and who holds them, the input
// queue.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace brak {

class GameObject;

// ---- keys -------------------------------------------------------------------------------------

// PadLeft and PadRight are held while a gamepad steers that way; the steering axis reads them.
// Up and Down (the arrows, a gamepad's d-pad) move the keyboard focus in menus and steer nothing.
// AppPause is held while the application is away (its window lost the focus or was minimised); the
// engine hands each change of it to every behaviour's OnAppPause at the frame start.
enum class Key : std::uint8_t {
  Escape,
  A,
  D,
  Left,
  Right,
  Space,
  Enter,
  F11,
  Autopilot,
  Pause,
  PadLeft,
  PadRight,
  Up,
  Down,
  AppPause,
  Count
};
// Every key's name, in Key order: what input scripts and replays call the keys.
inline constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "Escape",    "A",     "D",       "Left",     "Right", "Space", "Enter",   "F11",
    "Autopilot", "Pause", "PadLeft", "PadRight", "Up",    "Down",  "AppPause"};
// A key added to Key without its name here would be written and read as no key at all.
static_assert(
    [] {
      for (const std::string_view name : kKeyNames)
        if (name.empty()) return false;
      return true;
    }(),
    "every key has its name");
inline std::string_view keyName(Key k) {
  const auto i = static_cast<std::size_t>(k);
  return i < kKeyNames.size() ? kKeyNames[i] : std::string_view{};
}
std::optional<Key> keyFromName(std::string_view name);

// ---- key codes and bindings ---------------------------------------------------------------------

// The keyboard's physical keys that the game can tell apart, each with a name ("A", "Num1",
// "Left", "F11"): the names are what the save and input scripts hold.
enum class KeyCode : std::uint8_t {
  // clang-format off
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Left, Right, Up, Down, Escape, Space, Enter, Tab, Backspace,
  Insert, Delete, Home, End, PageUp, PageDown, Pause,
  Count
  // clang-format on
};
std::string_view keyCodeName(KeyCode code);  // "" for None
std::optional<KeyCode> keyCodeFromName(std::string_view name);

// What a player can bind a key to.
enum class Action : std::uint8_t { SteerLeft, SteerRight, Back, Pause, Autopilot, Fullscreen, Count };
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

// One keyboard key per action. The arrow keys, Enter, Space and Pause keep their meaning whatever
// the bindings (the arrows steer and move the focus in menus, Enter and Space confirm, Space and
// Pause pause a run and resume it): they are reserved and cannot be bound to another action. The
// pause action's own key (P by default) pauses too.
class KeyBindings {
 public:
  KeyBindings() { reset(); }

  static KeyCode defaultCode(Action a);
  // The game's key that an action's binding presses.
  static Key keyOf(Action a);
  static bool isReserved(KeyCode code);

  KeyCode code(Action a) const { return codes_[static_cast<std::size_t>(a)]; }
  // The action that holds `code`, if any.
  std::optional<Action> actionOf(KeyCode code) const;

  enum class Outcome : std::uint8_t { Bound, Taken, Reserved };
  // Binds `code` to `a` unless another action holds it or it is reserved; binding an action to
  // the key it already has, or to its own reserved arrow, is Bound.
  Outcome bind(Action a, KeyCode code);
  // Whether `a` may hold `code` at all, whichever action holds it now: a key that is no key or is
  // reserved may not, except a steering action's own arrow.
  static bool mayHold(Action a, KeyCode code);
  // Binds every action at once (by Action), so that keys may change hands, as in a swap. Refused,
  // and nothing changes, unless every action may hold its key and no two hold the same one.
  bool bindAll(const std::array<KeyCode, kActionCount>& codes);
  void reset();
  bool isDefault() const;

  // The game's key that a keyboard key presses: the bound action's, else the reserved key's.
  std::optional<Key> keyFor(KeyCode code) const;

 private:
  std::array<KeyCode, kActionCount> codes_{};
};

// ---- gamepads -----------------------------------------------------------------------------------

// The gamepad buttons the game answers: A confirms (as Enter), B goes back (as Escape), Start
// pauses; the d-pad's and the shoulder buttons' left and right steer (and move the focus in
// menus), the d-pad's up and down press Up and Down.
enum class PadButton : std::uint8_t {
  A,
  B,
  Start,
  DpadLeft,
  DpadRight,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  Count
};
std::optional<PadButton> padButtonFromName(std::string_view name);

// The device the player used last, for the interface's hints: the keyboard, a gamepad, or a
// pointer (mouse or touch), which is what a session starts with.
enum class InputDevice : std::uint8_t { Pointer, Keyboard, Gamepad };

struct PointerEvent {
  Vec2 position;  // virtual-screen pixels, origin at the bottom left
  Vec2 delta;     // movement since the last drag event
  int pointerId = 0;
  GameObject* target = nullptr;  // the object the event was routed to
};

// ---- pointer actions ----------------------------------------------------------------------------

// One queued pointer action: at a screen position, or on a widget named by an input script.
struct PointerAction {
  enum class Kind : std::uint8_t { Down, Up, Move, Click };
  Kind kind = Kind::Down;
  Vec2 position;
  int pointerId = 0;
  std::string widget;  // when not empty, the action goes to this widget instead of a position
  // A key standing in for a touch (the steering keys hold the steering buttons): where the scene
  // has no such widget the action is dropped quietly.
  bool fromKey = false;
};

// Who holds a pointer, told by its id: the mouse is 0 and each finger from 1 (room for 15); a
// steering key that holds its steering button takes kKeyPointerBase plus the key, and a gamepad's
// steering kPadPointerBase plus the side (0 left, 1 right). The stand-ins' ids lie well above any
// finger's, so that each source holds and lets go of its button on its own. Devices make these
// ids and replays write and read them: this table is the one list of them.
enum class PointerSource : std::uint8_t { Touch, Key, Pad };
inline constexpr int kMaxTouchPointerId = 15;
inline constexpr int kKeyPointerBase = 1000;
inline constexpr int kPadPointerBase = 2000;
struct PointerIds {
  PointerSource source;
  int first, last;  // inclusive
};
inline constexpr PointerIds kPointerIds[] = {{PointerSource::Touch, 0, kMaxTouchPointerId},
                                             {PointerSource::Key, kKeyPointerBase + static_cast<int>(Key::A),
                                              kKeyPointerBase + static_cast<int>(Key::Right)},
                                             {PointerSource::Pad, kPadPointerBase, kPadPointerBase + 1}};
static_assert(static_cast<int>(Key::Right) - static_cast<int>(Key::A) == 3,
              "the steering keys A, D, Left and Right are next to each other: their pointers are one range");
// The source of pointer `id`, or none for an id no device makes.
inline std::optional<PointerSource> pointerSource(int id) {
  for (const PointerIds& r : kPointerIds)
    if (id >= r.first && id <= r.last) return r.source;
  return std::nullopt;
}

// ---- the input queue ----------------------------------------------------------------------------

class Input {
 public:
  // The queues' room is made once, and a pointer action's slot keeps its widget name's storage
  // from frame to frame: queueing in a frame allocates nothing.
  Input() {
    keys_.reserve(kQueueRoom);
    pointers_.resize(kQueueRoom);
    for (auto& p : pointers_) p.widget.reserve(kNameRoom);
  }
  static constexpr std::size_t kQueueRoom = 32;  // actions per frame
  static constexpr std::size_t kNameRoom = 32;   // bytes of a widget name kept per action

  bool getKey(Key k) const { return held_[idx(k)]; }
  bool getKeyDown(Key k) const { return wentDown_[idx(k)]; }
  bool getKeyUp(Key k) const { return wentUp_[idx(k)]; }
  // Takes this frame's press of `k` away from the code that reads keys after it (the focus
  // pressed its button with Enter): getKeyDown(k) is false from now on, and so is the keyboard
  // key that pressed it in keyCodeDown().
  void takeKeyDown(Key k);
  // The steering axis, by the name the game gave it: -1 (left: A, Left, PadLeft, the left half
  // held) to +1 (right: D, Right, PadRight, the right half held), smoothed like an analogue
  // stick: it moves toward the keys at 3 units a second, snaps through 0 on a reversal, and falls back to 0
  // at 3 units a second when no key is held. Unknown axes read 0, and so does every axis while
  // the game has named none.
  float getAxis(std::string_view name) const;
  // The same axis without smoothing: -1, 0 or 1.
  float getAxisRaw(std::string_view name) const;

  // The game's names for its steering: the widgets that the steering keys and a gamepad's
  // steering hold, left and right (PointerAction::fromKey), and the axis that they and the
  // steering halves move. Given once, before the first frame; the names are copied. Until the
  // game names them the steering keys and the gamepad hold no widget.
  void nameSteering(std::string_view leftButton, std::string_view rightButton, std::string_view axis);

  // Device side: queued now, applied by the next frame.
  void queueKey(Key k, bool down);
  void queuePointer(PointerAction a) {
    if (!a.fromKey) lastDevice_ = InputDevice::Pointer;
    nextPointer() = std::move(a);
  }
  // A physical keyboard key, through the bindings: it queues the game's key it presses, and the
  // steering keys also hold the steering button of their side (as nameSteering named them), so
  // that a touch-steered car answers the keyboard as a keyboard-steered one does. An unbound key
  // does nothing.
  void queueKeyCode(KeyCode code, bool down);
  // A gamepad button, and the left stick's x (-1 left to +1 right). The stick steers from 0.5
  // of its travel and lets go below 0.3; every way of steering a side holds the same button.
  void queuePadButton(PadButton b, bool down);
  void queuePadStick(float x);
  // Lets go of everything a gamepad holds (it was unplugged).
  void releasePad();
  // A gamepad was unplugged: lets go of what it held, and when a gamepad was the device used last
  // (the player was playing with it) pauses the application as a lost focus does, for one frame
  // (AppPause goes down and up again), unless the application is away already.
  void padUnplugged();

  // The application pause, as the window reports it: away (true) when it lost the focus or was
  // minimised, back (false) when it has the focus again. AppPause is held while away. Neither
  // counts as a device the player used.
  void queueAppPause(bool away);

  // The on-screen steering halves, for the cars that steer by the axis: pointer `pointerId`
  // holds or lets go of side 0 (left) or 1 (right), and a half held by any pointer counts as its
  // steering key held, from the start of the frame (pointer actions reach the widgets after the
  // frame's keys are applied and before anything reads the axis). Another side does nothing.
  void holdSteeringButton(int side, int pointerId, bool held);
  // Lets go of a steering half whoever holds it (its widget went away).
  void releaseSteeringButton(int side);

  // The keyboard key that went down this frame (the first, when several did), bound or not:
  // what a screen that binds keys waits for. None when no keyboard key went down.
  KeyCode keyCodeDown() const { return codeDown_; }

  KeyBindings& bindings() { return bindings_; }
  const KeyBindings& bindings() const { return bindings_; }
  InputDevice lastDevice() const { return lastDevice_; }
  // The same, naming the widget without building a string.
  void queuePointer(PointerAction::Kind kind, int pointerId, std::string_view widget) {
    PointerAction& p = nextPointer();
    p.kind = kind;
    p.position = {};
    p.pointerId = pointerId;
    p.widget.assign(widget);
    p.fromKey = false;
    lastDevice_ = InputDevice::Pointer;
  }

  // Key changes queued for the next frame, in order (a replay records them).
  struct KeyChange {
    Key key;
    bool down;
  };
  std::span<const KeyChange> pendingKeys() const { return keys_; }
  // The held keys and the smoothed axis: what a frame carries over to the next.
  struct Held {
    std::array<bool, static_cast<std::size_t>(Key::Count)> keys{};
    float axis = 0;
  };
  // The steering halves are the scene's: a scene about to be built has none held.
  Held held() const { return {held_, axis_}; }
  void setHeld(const Held& h) {
    held_ = h.keys;
    axis_ = h.axis;
    steeringHeld_ = {};
  }

  // Frame loop side.
  void beginFrame(float unscaledDt);
  std::span<PointerAction> pendingPointers() { return {pointers_.data(), pointerCount_}; }
  void clearPointers() { pointerCount_ = 0; }

  static constexpr float kAxisSensitivity = 3.0f;  // axis units per real second
  static constexpr float kAxisGravity = 3.0f;

 private:
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
  std::array<bool, kKeys> held_{}, wentDown_{}, wentUp_{};
  std::vector<KeyChange> keys_;
  PointerAction& nextPointer() {
    if (pointerCount_ == pointers_.size()) pointers_.emplace_back();
    return pointers_[pointerCount_++];
  }
  std::vector<PointerAction> pointers_;  // the first pointerCount_ are queued
  std::size_t pointerCount_ = 0;
  float axis_ = 0;  // the steering axis, smoothed
  // The axis as the frame found it, and the frame's length: the steering halves, held or let go
  // of after the frame's keys were applied, step the axis again from there.
  float axisBefore_ = 0;
  float frameDt_ = 0;
  // Who holds each steering half (0 left, 1 right): a bit per pointer, by steeringBit().
  std::array<std::uint32_t, 2> steeringHeld_{};
  static std::uint32_t steeringBit(int pointerId);
  void setSteeringHolders(int side, std::uint32_t holders);
  static float stepAxis(float axis, float target, float dt);
  float rawAxis() const;  // the steering axis unsmoothed, whatever its name
  // The game's names (nameSteering): the steering buttons, left and right, and the axis.
  std::array<std::string, 2> steeringButtons_;
  std::string axisName_;
  KeyBindings bindings_;
  KeyCode codeDown_ = KeyCode::None, nextCodeDown_ = KeyCode::None;
  InputDevice lastDevice_ = InputDevice::Pointer;
  bool away_ = false;  // as the device side last reported it (queueAppPause)
  // What holds a gamepad's steering, per side (0 left, 1 right): bits by PadButton, and the stick.
  std::array<std::uint8_t, 2> padSteer_{};
  std::uint16_t padPressed_ = 0;  // gamepad buttons held, bits by PadButton
  static constexpr std::uint8_t kStickBit = 0x80;
  void setPadSteer(int side, std::uint8_t bit, bool on);
  void queueSteeringButton(int side, bool down, int pointerId);
};

}  // namespace brak
