/*
 * Turns key codes, gamepad buttons and the stick into the per-frame key states and the steering
 * axis that the game reads. Key codes pass through the bindings to a game Key, while gamepad
 * buttons map to theirs directly. The queue functions gather key changes in keys_ and, for
 * steering, add pointer actions on the named widgets. beginFrame then replays keys_ in order into
 * held_, wentDown_ and wentUp_ and steps the axis. Steering buttons held or released after that go
 * through setSteeringHolders, which redoes the frame's axis step.
 */
#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace brak {

// The index in kKeyNames is the Key's value, so that table has to stay in enum order. The match is
// exact, case included.
std::optional<Key> keyFromName(std::string_view n) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == n) return static_cast<Key>(i);
  return std::nullopt;
}

// ---- key codes and bindings -------------------------------------------------------------------

namespace {
// By KeyCode, from None.
constexpr std::string_view kKeyCodeNames[] = {
    "",      "A",    "B",      "C",        "D",     "E",     "F",    "G",         "H",      "I",
    "J",     "K",    "L",      "M",        "N",     "O",     "P",    "Q",         "R",      "S",
    "T",     "U",    "V",      "W",        "X",     "Y",     "Z",    "Num0",      "Num1",   "Num2",
    "Num3",  "Num4", "Num5",   "Num6",     "Num7",  "Num8",  "Num9", "F1",        "F2",     "F3",
    "F4",    "F5",   "F6",     "F7",       "F8",    "F9",    "F10",  "F11",       "F12",    "Left",
    "Right", "Up",   "Down",   "Escape",   "Space", "Enter", "Tab",  "Backspace", "Insert", "Delete",
    "Home",  "End",  "PageUp", "PageDown", "Pause"};
// Catches a code added without its name. Only the count is checked, so two names in the wrong
// order would still compile and swap their codes.
static_assert(std::size(kKeyCodeNames) == static_cast<std::size_t>(KeyCode::Count));

struct ActionRow {
  KeyCode defaultCode;
  Key key;
};
// By Action.
constexpr ActionRow kActionRows[] = {
    {KeyCode::A, Key::A},     {KeyCode::D, Key::D},          {KeyCode::Escape, Key::Escape},
    {KeyCode::P, Key::Pause}, {KeyCode::F2, Key::Autopilot}, {KeyCode::F11, Key::F11},
};
static_assert(std::size(kActionRows) == kActionCount);

// The keys whose meaning no binding changes.
constexpr std::pair<KeyCode, Key> kReservedKeys[] = {
    {KeyCode::Left, Key::Left},  {KeyCode::Right, Key::Right}, {KeyCode::Up, Key::Up},
    {KeyCode::Down, Key::Down},  {KeyCode::Enter, Key::Enter}, {KeyCode::Space, Key::Space},
    {KeyCode::Pause, Key::Pause}};

// No range check here or in the callers that index by it: the action must be below kActionCount.
constexpr std::size_t actionIndex(Action a) { return static_cast<std::size_t>(a); }
}  // namespace

// None and values past the table both give an empty name.
std::string_view keyCodeName(KeyCode code) {
  const auto i = static_cast<std::size_t>(code);
  return i < std::size(kKeyCodeNames) ? kKeyCodeNames[i] : std::string_view{};
}

// The search starts at 1 because entry 0 is None, which has no name; a caller gets no value rather
// than KeyCode::None.
std::optional<KeyCode> keyCodeFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 1; i < std::size(kKeyCodeNames); ++i)
    if (kKeyCodeNames[i] == name) return static_cast<KeyCode>(i);
  return std::nullopt;
}

KeyCode KeyBindings::defaultCode(Action a) { return kActionRows[actionIndex(a)].defaultCode; }
Key KeyBindings::keyOf(Action a) { return kActionRows[actionIndex(a)].key; }

bool KeyBindings::isReserved(KeyCode code) {
  for (const auto& [reserved, key] : kReservedKeys)
    if (reserved == code) return true;
  return false;
}

// bind and bindAll keep the codes distinct, so the first holder found is the only one.
std::optional<Action> KeyBindings::actionOf(KeyCode code) const {
  if (code == KeyCode::None) return std::nullopt;
  for (std::size_t i = 0; i < kActionCount; ++i)
    if (codes_[i] == code) return static_cast<Action>(i);
  return std::nullopt;
}

bool KeyBindings::mayHold(Action a, KeyCode code) {
  if (code == KeyCode::None || code == KeyCode::Count) return false;
  // The arrows steer anyway: binding a steering action to its own arrow only frees its key.
  const bool ownArrow = (a == Action::SteerLeft && code == KeyCode::Left) ||
                        (a == Action::SteerRight && code == KeyCode::Right);
  return !isReserved(code) || ownArrow;
}

// A refusal leaves the bindings as they were. With the defaults, giving F2 to the action that
// holds P returns Taken, while giving it P again returns Bound, since an action doesn't compete
// with itself.
KeyBindings::Outcome KeyBindings::bind(Action a, KeyCode code) {
  if (!mayHold(a, code)) return Outcome::Reserved;
  if (const auto holder = actionOf(code); holder && *holder != a) return Outcome::Taken;
  codes_[actionIndex(a)] = code;
  return Outcome::Bound;
}

// Checks the whole set before storing any of it, so a refused set changes nothing. The codes are
// compared with each other and not with the current bindings, which lets two actions swap keys in
// one call where bind would answer Taken.
bool KeyBindings::bindAll(const std::array<KeyCode, kActionCount>& codes) {
  for (std::size_t i = 0; i < kActionCount; ++i) {
    if (!mayHold(static_cast<Action>(i), codes[i])) return false;
    for (std::size_t j = i + 1; j < kActionCount; ++j)
      if (codes[i] == codes[j]) return false;
  }
  codes_ = codes;
  return true;
}

void KeyBindings::reset() {
  for (std::size_t i = 0; i < kActionCount; ++i) codes_[i] = kActionRows[i].defaultCode;
}

bool KeyBindings::isDefault() const {
  for (std::size_t i = 0; i < kActionCount; ++i)
    if (codes_[i] != kActionRows[i].defaultCode) return false;
  return true;
}

// Bindings come before the reserved keys: once SteerLeft is bound to the left arrow, that arrow
// gives the action's key and no longer Key::Left.
std::optional<Key> KeyBindings::keyFor(KeyCode code) const {
  if (const auto a = actionOf(code)) return keyOf(*a);
  for (const auto& [reserved, key] : kReservedKeys)
    if (reserved == code) return key;
  return std::nullopt;
}

// ---- gamepads ---------------------------------------------------------------------------------

std::optional<PadButton> padButtonFromName(std::string_view n) {
  static constexpr std::pair<std::string_view, PadButton> kNames[] = {
      {"A", PadButton::A},
      {"B", PadButton::B},
      {"Start", PadButton::Start},
      {"DpadLeft", PadButton::DpadLeft},
      {"DpadRight", PadButton::DpadRight},
      {"LeftShoulder", PadButton::LeftShoulder},
      {"RightShoulder", PadButton::RightShoulder},
      {"DpadUp", PadButton::DpadUp},
      {"DpadDown", PadButton::DpadDown}};
  static_assert(std::size(kNames) == static_cast<std::size_t>(PadButton::Count), "every button has its name");
  for (const auto& [name, button] : kNames)
    if (name == n) return button;
  return std::nullopt;
}

namespace {
constexpr float kStickPress = 0.5f;    // of the stick's travel, to start steering
constexpr float kStickRelease = 0.3f;  // below which it lets go

// The game's key that a gamepad's A, B, Start or d-pad up and down presses.
Key padKeyOf(PadButton b) {
  // Start takes the default branch, and a steering button would too, so callers must pass only the
  // five buttons named above.
  switch (b) {
    case PadButton::A:
      return Key::Enter;
    case PadButton::B:
      return Key::Escape;
    case PadButton::DpadUp:
      return Key::Up;
    case PadButton::DpadDown:
      return Key::Down;
    default:
      return Key::Pause;
  }
}

constexpr std::uint16_t padBit(PadButton b) {
  return static_cast<std::uint16_t>(1u << static_cast<unsigned>(b));
}
static_assert(static_cast<unsigned>(PadButton::Count) <= 16, "the held buttons fit their bits");
}  // namespace

// The pad's steering keys and AppPause don't count as the keyboard being used.
void Input::queueKey(Key k, bool down) {
  if (k != Key::PadLeft && k != Key::PadRight && k != Key::AppPause) lastDevice_ = InputDevice::Keyboard;
  keys_.push_back({k, down});
}

// away_ is kept for padUnplugged, which must not end a pause that is still going on.
void Input::queueAppPause(bool away) {
  away_ = away;
  keys_.push_back({Key::AppPause, away});
}

void Input::nameSteering(std::string_view leftButton, std::string_view rightButton, std::string_view axis) {
  steeringButtons_ = {std::string(leftButton), std::string(rightButton)};
  axisName_ = axis;
}

// Does nothing until nameSteering has given the side a widget name. The action carries that name,
// with its position left at zero.
void Input::queueSteeringButton(int side, bool down, int pointerId) {
  const std::string& widget = steeringButtons_[side == 0 ? 0 : 1];
  if (widget.empty()) return;
  PointerAction& p = nextPointer();
  p.kind = down ? PointerAction::Kind::Down : PointerAction::Kind::Up;
  p.position = {};
  p.pointerId = pointerId;
  p.widget.assign(widget);
  p.fromKey = true;
}

void Input::queueKeyCode(KeyCode code, bool down) {
  // Recorded before the binding lookup, so a key with no meaning in the game is reported too. The
  // first press of a frame wins.
  if (down && nextCodeDown_ == KeyCode::None) nextCodeDown_ = code;
  lastDevice_ = InputDevice::Keyboard;
  const auto k = bindings_.keyFor(code);
  if (!k) return;
  queueKey(*k, down);
  // The pointer id comes from the key, so A and the left arrow held together are two holders, and
  // letting go of one leaves the other's hold in place.
  if (*k == Key::A || *k == Key::Left) queueSteeringButton(0, down, kKeyPointerBase + static_cast<int>(*k));
  if (*k == Key::D || *k == Key::Right) queueSteeringButton(1, down, kKeyPointerBase + static_cast<int>(*k));
}

// Each side is a set of bits, one per control holding it, and only a change between empty and not
// empty is queued. With the d-pad and a shoulder button both held on the left, releasing the first
// queues nothing and releasing the second queues the key up. `side` must be 0 or 1.
void Input::setPadSteer(int side, std::uint8_t bit, bool on) {
  const bool was = padSteer_[side] != 0;
  padSteer_[side] = on ? (padSteer_[side] | bit) : (padSteer_[side] & ~bit);
  const bool is = padSteer_[side] != 0;
  if (was == is) return;
  keys_.push_back({side == 0 ? Key::PadLeft : Key::PadRight, is});
  queueSteeringButton(side, is, kPadPointerBase + side);
}

void Input::queuePadButton(PadButton b, bool down) {
  lastDevice_ = InputDevice::Gamepad;
  const std::uint16_t bit = padBit(b);
  // Remembered so that releasePad can let go of exactly the buttons still down.
  padPressed_ = static_cast<std::uint16_t>(down ? (padPressed_ | bit) : (padPressed_ & ~bit));
  // The steering sides keep one bit per button that holds them, below the stick's.
  const auto steerBit = static_cast<std::uint8_t>(bit & 0x7f);
  switch (b) {
    case PadButton::A:
    case PadButton::B:
    case PadButton::Start:
    case PadButton::DpadUp:
    case PadButton::DpadDown:
      keys_.push_back({padKeyOf(b), down});
      break;
    case PadButton::DpadLeft:
    case PadButton::LeftShoulder:
      setPadSteer(0, steerBit, down);
      break;
    case PadButton::DpadRight:
    case PadButton::RightShoulder:
      setPadSteer(1, steerBit, down);
      break;
    case PadButton::Count:
      break;
  }
}

void Input::queuePadStick(float x) {
  // A reading that is not a finite number counts as a centred stick, which also ends a hold.
  if (!std::isfinite(x)) x = 0;
  const bool left = (padSteer_[0] & kStickBit) != 0;
  const bool right = (padSteer_[1] & kStickBit) != 0;
  // Two thresholds keep a stick near the edge from flickering: from rest, -0.4 does not steer, but
  // after -0.6 it goes on steering at -0.4 and lets go at -0.3.
  const bool wantLeft = x <= -kStickPress || (left && x < -kStickRelease);
  const bool wantRight = x >= kStickPress || (right && x > kStickRelease);
  // Only crossing a threshold marks the gamepad as in use, so small drift of a resting stick
  // doesn't take over from the keyboard.
  if (wantLeft != left || wantRight != right) lastDevice_ = InputDevice::Gamepad;
  setPadSteer(0, kStickBit, wantLeft);
  setPadSteer(1, kStickBit, wantRight);
}

// Queues a key up for what the pad still holds and nothing else, so an Enter held on the keyboard
// is not released by a pad whose A is up. lastDevice_ stays as it is, because padUnplugged reads
// it next.
void Input::releasePad() {
  for (int side = 0; side < 2; ++side)
    if (padSteer_[side] != 0) {
      padSteer_[side] = 1;  // any bit: the next call sees a change to nothing
      setPadSteer(side, 1, false);
    }
  for (PadButton b : {PadButton::A, PadButton::B, PadButton::Start, PadButton::DpadUp, PadButton::DpadDown})
    if (padPressed_ & padBit(b)) keys_.push_back({padKeyOf(b), false});
  padPressed_ = 0;
}

void Input::padUnplugged() {
  releasePad();
  // Unplugging a pad that was not the last device used releases its keys without a pause. While
  // the application is away, the false queued below would end that pause early.
  if (lastDevice_ != InputDevice::Gamepad || away_) return;
  keys_.push_back({Key::AppPause, true});
  keys_.push_back({Key::AppPause, false});
}

// ---- the steering halves ----------------------------------------------------------------------

// A finger or the mouse by its id, the key and pad stand-ins each by their own bit, and any other
// id by the last one.
std::uint32_t Input::steeringBit(int pointerId) {
  // Pad bits begin four above the key bits, so a key's offset from its base must stay within 0 to
  // 3 or the two would share a bit.
  if (pointerId >= 0 && pointerId <= kMaxTouchPointerId) return 1u << pointerId;
  const auto source = pointerSource(pointerId);
  if (source == PointerSource::Key) return 1u << (kMaxTouchPointerId + 1 + (pointerId - kKeyPointerBase));
  if (source == PointerSource::Pad) return 1u << (kMaxTouchPointerId + 5 + (pointerId - kPadPointerBase));
  return 1u << 31;
}

// The side stays held until its last holder lets go; a repeated hold or release by the same
// pointer changes nothing.
void Input::holdSteeringButton(int side, int pointerId, bool held) {
  if (side != 0 && side != 1) return;
  const std::uint32_t holders = steeringHeld_[static_cast<std::size_t>(side)];
  setSteeringHolders(side, held ? (holders | steeringBit(pointerId)) : (holders & ~steeringBit(pointerId)));
}

// Drops all holders of the side at once, whichever pointers they were.
void Input::releaseSteeringButton(int side) {
  if (side == 0 || side == 1) setSteeringHolders(side, 0);
}

void Input::setSteeringHolders(int side, std::uint32_t holders) {
  const float before = rawAxis();
  steeringHeld_[static_cast<std::size_t>(side)] = holders;
  const float target = rawAxis();
  // Steps again from the value before this frame instead of from axis_, so the change replaces the
  // step beginFrame made. Stepping from axis_ would move the axis twice in one frame.
  if (target != before) axis_ = stepAxis(axisBefore_, target, frameDt_);
}

// ---- the input queue --------------------------------------------------------------------------

float Input::getAxisRaw(std::string_view name) const {
  // Before nameSteering sets a name every query gives 0, an empty name included.
  return !axisName_.empty() && name == axisName_ ? rawAxis() : 0.0f;
}

float Input::rawAxis() const {
  // Several sources on one side count as one, and both sides together cancel to 0.
  const bool left = getKey(Key::A) || getKey(Key::Left) || getKey(Key::PadLeft) || steeringHeld_[0] != 0;
  const bool right = getKey(Key::D) || getKey(Key::Right) || getKey(Key::PadRight) || steeringHeld_[1] != 0;
  return static_cast<float>(right) - static_cast<float>(left);
}

// Hides the press from whoever reads the input later in the frame, also as a key code. held_ is
// untouched, so the key still counts as down and its release is still reported.
void Input::takeKeyDown(Key k) {
  wentDown_[idx(k)] = false;
  if (codeDown_ != KeyCode::None && bindings_.keyFor(codeDown_) == k) codeDown_ = KeyCode::None;
}

// With no target the axis falls toward 0 and stops there, without overshooting to the other side.
// On a reversal from 0.6 to target -1 it restarts at 0, so the first step already steers the new
// way.
float Input::stepAxis(float axis, float target, float dt) {
  if (target == 0) {
    const float fall = kAxisGravity * dt;
    return std::fabs(axis) <= fall ? 0.0f : axis - std::copysign(fall, axis);
  }
  if (axis * target < 0) axis = 0;  // snap through 0 on a reversal
  return std::clamp(axis + target * kAxisSensitivity * dt, -1.0f, 1.0f);
}

float Input::getAxis(std::string_view name) const {
  return !axisName_.empty() && name == axisName_ ? axis_ : 0.0f;
}

void Input::beginFrame(float dt) {
  wentDown_.fill(false);
  wentUp_.fill(false);
  for (const auto& c : keys_) {
    const auto i = idx(c.key);
    // Only a real change counts, so a repeated down for a held key is no new press. A down and an
    // up queued in the same frame set both flags and leave the key not held, so a quick tap is not
    // lost.
    if (c.down && !held_[i]) wentDown_[i] = true;
    if (!c.down && held_[i]) wentUp_[i] = true;
    held_[i] = c.down;
  }
  keys_.clear();
  codeDown_ = nextCodeDown_;
  nextCodeDown_ = KeyCode::None;

  // Kept for setSteeringHolders, which may redo this step. The axis is stepped after the replay so
  // that this frame's keys already count.
  axisBefore_ = axis_;
  frameDt_ = dt;
  axis_ = stepAxis(axis_, rawAxis(), dt);
}

}  // namespace brak
