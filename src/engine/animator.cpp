/*
 * Keeps the current state's name and elapsed time, which each frame advances and callers read as a
 * fraction of the state's length.
 */
#include "platform/animator.h"

#include "platform/log.h"
#include "platform/object.h"
#include "platform/world.h"

namespace brak {

const Animator::State* Animator::find(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animator::hasState(std::string_view state) const { return find(state) != nullptr; }

void Animator::Play(std::string_view state) {
  const State* s = find(state);
  if (!s) {
    logLine("animator " + gameObject().name() + ": no state " + std::string(state));
    return;
  }
  current_ = s->name;
  time_ = 0;
  // normalizedTime() divides by this, so a state without a positive length counts as one second.
  length_ = s->length > 0 ? s->length : 1;
  if (gameObject().world() && world().isTracing())
    world().trace("anim:" + gameObject().name() + ":" + current_);
}

float Animator::normalizedTime() const { return time_ / length_; }

void Animator::OnEnable() {
  // A state chosen before enabling, or kept from earlier, is not restarted.
  if (!defaultState.empty() && current_.empty()) Play(defaultState);
}

void Animator::OnFrame() {
  if (current_.empty()) return;
  const Time& t = world().time();
  time_ += (unscaledTime ? t.unscaledDeltaTime : t.deltaTime) * speed;
  // The remainder keeps the overshoot: 2.25 in a state of length 2 continues at 0.25. Without
  // looping, the fraction grows past 1.
  if (const State* s = find(current_); s && s->loop && time_ >= length_) time_ = std::fmod(time_, length_);
}

}  // namespace brak
