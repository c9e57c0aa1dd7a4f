// Remembers, for as long as the application runs, whether the main menu has already made its
// one automatic leaderboard call. A persistent singleton: a later copy destroys itself at once.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/singleton.h"

namespace brak {

class GPSLogin : public BehaviourOf<GPSLogin> {
 public:
  static inline Ref<GPSLogin> instance;

  bool isLogIn = false;

  bool GetIsGPSLogin() const { return isLogIn; }
  void SetIsGPSLogin(bool value) { isLogIn = value; }

  void OnCreate() override { claimPersistentInstance(instance, this); }
};

}  // namespace brak
