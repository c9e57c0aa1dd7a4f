// The engine's access to the private state of objects and behaviours. Game code never sees it.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace brak {

struct ObjectInternals {
  static void setWorld(GameObject& o, World* w, std::uint64_t id) {
    o.world_ = w;
    o.id_ = id;
  }
  static auto& children(GameObject& o) { return o.children_; }
  static void shareName(GameObject& o, const GameObject& from) { o.sharedName_ = &from.name(); }
  static auto& behaviours(GameObject& o) { return o.behaviours_; }
  static void setParent(GameObject& o, GameObject* p) {
    o.parent_ = p;
    o.refreshShown();
  }
  static void setActiveRaw(GameObject& o, bool a) {
    o.active_ = a;
    o.refreshShown();
  }
  static void attach(GameObject& o, std::unique_ptr<Behaviour> b) { o.attach(std::move(b)); }
  static void markDestroyed(GameObject& o) {
    o.destroyed_ = true;
    o.refreshShown();
  }

  static bool& created(Behaviour& b) { return b.created_; }
  static bool& started(Behaviour& b) { return b.started_; }
  // Whether the behaviour takes part in the frame and physics moments: started, active and enabled.
  static bool runnable(Behaviour& b) { return b.started_ && b.isActiveAndEnabled(); }
  static bool& enableCalled(Behaviour& b) { return b.enableCalled_; }
  static std::size_t& slot(Behaviour& b) { return b.slot_; }
  // Whether the behaviour's class leaves the moment (Behaviour::k...Moment) empty, as far as known.
  static bool leavesEmpty(const Behaviour& b, std::uint8_t moment) { return (b.emptyMoments_ & moment) != 0; }
  static constexpr std::uint8_t kFrame = Behaviour::kFrameMoment,
                                kPhysicsStep = Behaviour::kPhysicsStepMoment,
                                kAfterFrame = Behaviour::kAfterFrameMoment;
  static GameObject* owner(const Behaviour& b) { return b.owner_; }
  using PhysicsRole = Behaviour::PhysicsRole;
  static PhysicsRole physicsRole(const Behaviour& b) { return b.physicsRole_; }
};

}  // namespace brak
