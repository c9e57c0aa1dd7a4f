// The persistent scene fader: fades the screen through the current car's fade panel when a scene
// changes. A persistent singleton: a later copy destroys itself at once, so the first one stays.
// The fades themselves arrive with the run's scene changes; for now it holds its place.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/singleton.h"

namespace brak {

class SceneFader : public BehaviourOf<SceneFader> {
 public:
  static inline Ref<SceneFader> instance;

  void OnCreate() override { claimPersistentInstance(instance, this); }
};

}  // namespace brak
