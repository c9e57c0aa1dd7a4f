// Animators play named states, each with a length in seconds. Playing a state is reported to
// the trace as "anim:OBJECT:STATE". What a state moves on screen is the renderer's business;
// game code only plays states and asks which one is playing and how far it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace brak {

class Animator : public BehaviourOf<Animator> {
 public:
  struct State {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
  };

  // In recycled memory, so that a template's copy made mid-run (an effect) takes room kept for it.
  std::vector<State, recycled::Allocator<State>> states;
  std::string defaultState;   // played when the animator is enabled; empty for none
  bool unscaledTime = false;  // advances in real seconds, so it plays while the time scale is 0
  float speed = 1;

  // Plays a state from its start. An unknown state logs one line and changes nothing.
  void Play(std::string_view state);
  bool hasState(std::string_view state) const;
  const std::string& currentState() const { return current_; }
  bool isPlaying(std::string_view state) const { return !current_.empty() && current_ == state; }
  // Seconds since the state began, and that over its length (past 1 once a one-shot ended).
  float stateTime() const { return time_; }
  float normalizedTime() const;

  void OnEnable() override;
  void OnFrame() override;

 private:
  const State* find(std::string_view name) const;
  std::string current_;
  float time_ = 0;
  float length_ = 1;
};

}  // namespace brak
