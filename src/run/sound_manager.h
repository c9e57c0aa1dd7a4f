// The persistent sound manager: music, engine and one-shot sounds through one audio controller
// that outlives every scene. A persistent singleton: a later copy destroys itself at once. Its
// outputs arrive with the run; for now it holds its place so that every scene finds it.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/singleton.h"

namespace brak {

class SoundManager : public BehaviourOf<SoundManager> {
 public:
  static inline Ref<SoundManager> instance;

  void OnCreate() override { claimPersistentInstance(instance, this); }
};

}  // namespace brak
