#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace brak {

std::optional<Key> keyFromName(std::string_view n) {
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"Escape", Key::Escape},       {"A", Key::A},         {"D", Key::D},         {"Left", Key::Left},
      {"Right", Key::Right},         {"Space", Key::Space}, {"Enter", Key::Enter}, {"F11", Key::F11},
      {"Autopilot", Key::Autopilot}, {"Pause", Key::Pause}};
  for (const auto& [name, key] : kNames)
    if (name == n) return key;
  return std::nullopt;
}

void Input::queueKey(Key k, bool down) { keys_.push_back({k, down}); }

float Input::getAxisRaw(std::string_view name) const {
  if (name != "Horizontal") return 0;
  const bool left = getKey(Key::A) || getKey(Key::Left);
  const bool right = getKey(Key::D) || getKey(Key::Right);
  return static_cast<float>(right) - static_cast<float>(left);
}

float Input::getAxis(std::string_view name) const { return name == "Horizontal" ? horizontal_ : 0.0f; }

void Input::beginFrame(float dt) {
  wentDown_.fill(false);
  wentUp_.fill(false);
  for (const auto& c : keys_) {
    const auto i = idx(c.key);
    if (c.down && !held_[i]) wentDown_[i] = true;
    if (!c.down && held_[i]) wentUp_[i] = true;
    held_[i] = c.down;
  }
  keys_.clear();

  const float target = getAxisRaw("Horizontal");
  if (target == 0) {
    const float fall = kAxisGravity * dt;
    horizontal_ = std::fabs(horizontal_) <= fall ? 0.0f : horizontal_ - std::copysign(fall, horizontal_);
  } else {
    if (horizontal_ * target < 0) horizontal_ = 0;  // snap through 0 on a reversal
    horizontal_ = std::clamp(horizontal_ + target * kAxisSensitivity * dt, -1.0f, 1.0f);
  }
}

}  // namespace brak
