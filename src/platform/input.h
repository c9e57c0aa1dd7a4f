// Input as game code reads it: keys that went down or up this frame, held keys, the axis
// "Horizontal", and pointer events (down, up, click, drag) that the frame loop routes to widgets.
// Devices and input scripts feed the same queue, which is applied at the start of a frame.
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

enum class Key : std::uint8_t { Escape, A, D, Left, Right, Space, Enter, F11, Autopilot, Pause, Count };
std::optional<Key> keyFromName(std::string_view name);

struct PointerEvent {
  Vec2 position;  // virtual-screen pixels, origin at the bottom left
  Vec2 delta;     // movement since the last drag event
  int pointerId = 0;
  GameObject* target = nullptr;  // the object the event was routed to
};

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
  // "Horizontal": -1 (left: A, Left) to +1 (right: D, Right), smoothed like an analogue stick:
  // it moves toward the keys at 3 units a second, snaps through 0 on a reversal, and falls back
  // to 0 at 3 units a second when no key is held. Unknown axes read 0.
  float getAxis(std::string_view name) const;
  // The same axis without smoothing: -1, 0 or 1.
  float getAxisRaw(std::string_view name) const;

  // Device side: queued now, applied by the next frame.
  void queueKey(Key k, bool down);
  void queuePointer(PointerAction a) { nextPointer() = std::move(a); }
  // The same, naming the widget without building a string.
  void queuePointer(PointerAction::Kind kind, int pointerId, std::string_view widget) {
    PointerAction& p = nextPointer();
    p.kind = kind;
    p.position = {};
    p.pointerId = pointerId;
    p.widget.assign(widget);
    p.fromKey = false;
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
    float horizontal = 0;
  };
  Held held() const { return {held_, horizontal_}; }
  void setHeld(const Held& h) {
    held_ = h.keys;
    horizontal_ = h.horizontal;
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
  float horizontal_ = 0;
};

}  // namespace brak
