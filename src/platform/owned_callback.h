// A callback tied to the object that handed it out. Services that outlive a scene (the publisher
// bridge, the leaderboard, the daily reminder) keep callbacks from a scene's behaviours and call
// them later, when the answer comes: by then the scene may have been replaced. An OwnedCallback
// asks its owner's Life first and runs only while the owner exists and is not being destroyed,
// so a late answer is dropped instead of calling into freed memory.
//
//   bridge->PlayAdsVideo(OwnedAction(*this, [this] { HandleShowResult(); }));
//
// Every callback a longer-lived service keeps is one of these. Calling one whose owner is gone
// does nothing and returns false.
#pragma once

#include <functional>
#include <utility>

#include "platform/life.h"
#include "platform/object.h"

namespace brak {

template <class... Args>
class OwnedCallback {
 public:
  // Empty: calling it does nothing (an answer nobody waits for).
  OwnedCallback() = default;
  template <class F>
  OwnedCallback(const Behaviour& owner, F&& f)
      : owner_(&owner.gameObject()), life_(owner.gameObject().lifetime()), f_(std::forward<F>(f)) {}
  template <class F>
  OwnedCallback(const GameObject& owner, F&& f)
      : owner_(&owner), life_(owner.lifetime()), f_(std::forward<F>(f)) {}

  // Holds a function, whether or not its owner is still there.
  explicit operator bool() const { return static_cast<bool>(f_); }
  // Calling would run it: it holds a function and its owner exists and is not being destroyed.
  bool alive() const { return f_ && !life_.expired() && !owner_->isDestroyed(); }

  // Runs the function when alive; true when it ran.
  bool operator()(Args... args) const {
    if (!alive()) return false;
    f_(std::forward<Args>(args)...);
    return true;
  }

 private:
  const GameObject* owner_ = nullptr;  // read only while life_ says it exists
  Life life_;
  std::function<void(Args...)> f_;
};

using OwnedAction = OwnedCallback<>;

}  // namespace brak
