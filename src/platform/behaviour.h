// Behaviours: the game's classes attached to scene objects. The frame loop calls their moments
// (creation, enable, disable, scene start, every frame, every physics step, after the frame,
// contacts, application pause) and routes pointer events to them.
//
// A behaviour derives from BehaviourOf<Self> (or BehaviourOf<Self, Base>) so that templates can copy it.
// Fields that point at objects inside the same template are re-pointed at the copy in OnRemap.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/recycled.h"
#include "platform/sequence.h"

namespace brak {

class Behaviour;
class GameObject;
class Transform;
class World;
struct TriggerContact;
struct SolidContact;
struct PointerEvent;
struct ObjectInternals;

// Maps objects and behaviours of a template to their counterparts in a fresh copy. The engine
// fills it and sorts it once; lookups search the sorted lists.
class RefMap {
 public:
  // Re-points `p` at the copy when it points into the template; leaves it otherwise.
  void operator()(GameObject*& p) const;
  template <class T>
  void operator()(T*& p) const requires std::is_base_of_v<Behaviour, T> {
    if (!p) return;
    if (Behaviour* c = copyOf(static_cast<const Behaviour*>(p))) p = static_cast<T*>(c);
  }

  void clear() {
    objects_.clear();
    behaviours_.clear();
  }
  void reserveFor(std::size_t parts) {
    objects_.reserve(parts);
    behaviours_.reserve(parts);
  }
  void add(const GameObject* from, GameObject* to) { objects_.emplace_back(from, to); }
  void add(const Behaviour* from, Behaviour* to) { behaviours_.emplace_back(from, to); }
  // Sorts the lists for lookups; call after the last add.
  void seal();
  GameObject* copyOf(const GameObject* from) const;
  Behaviour* copyOf(const Behaviour* from) const;

 private:
  std::vector<std::pair<const GameObject*, GameObject*>> objects_;
  std::vector<std::pair<const Behaviour*, Behaviour*>> behaviours_;
};

class Behaviour {
 public:
  virtual ~Behaviour() = default;
  // Behaviours live in recycled memory (platform/recycled.h); the virtual destructor gives the
  // size of the whole behaviour back.
  static void* operator new(std::size_t bytes) { return recycled::take(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { recycled::give(p, bytes); }

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  // The running world. Only valid on scene objects, never on template parts.
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled, and its object shown.
  bool isActiveAndEnabled() const;

  // Starts a timed sequence owned by this behaviour's object: it runs to its first wait now.
  SequenceId start(Sequence s);
  void stop(SequenceId id);
  // Ends every sequence that this behaviour's object owns.
  void stopAllSequences();

  // The moments, called by the frame loop. The empty versions of the three every-frame moments
  // tell the loop that this class leaves them empty, and it calls them no more: an override
  // never calls them.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnSceneStart() {}
  virtual void OnFrame() { emptyMoments_ |= kFrameMoment; }
  virtual void OnPhysicsStep() { emptyMoments_ |= kPhysicsStepMoment; }
  virtual void OnAfterFrame() { emptyMoments_ |= kAfterFrameMoment; }
  virtual void OnTriggerContact(const TriggerContact&) {}
  virtual void OnSolidContact(const SolidContact&) {}
  // At a frame start, before its input: the application went away (true: the window lost the
  // focus or was minimised, or the gamepad in use was unplugged) or came back (false).
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnDestroy() {}

  // Pointer events routed to this object (or bubbled up from a child without a handler).
  // Return false to let the event bubble further up.
  virtual bool OnPointerDown(const PointerEvent&) { return false; }
  virtual bool OnPointerUp(const PointerEvent&) { return false; }
  virtual bool OnPointerClick(const PointerEvent&) { return false; }
  virtual bool OnDrag(const PointerEvent&) { return false; }
  virtual bool OnEndDrag(const PointerEvent&) { return false; }

  // A copy of this behaviour with the same field values, for template instantiation.
  virtual std::unique_ptr<Behaviour> clone() const = 0;
  virtual void OnRemap(const RefMap&) {}

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : enabled_(o.enabled_), physicsRole_(o.physicsRole_) {}
  Behaviour& operator=(const Behaviour&) = delete;
  // The part a behaviour plays in the physics lists, set by the physics classes themselves, so
  // that the engine finds its volumes, bodies and joints without a type query per behaviour.
  enum class PhysicsRole : std::uint8_t { None, Volume, Body, Joint };
  void setPhysicsRole(PhysicsRole r) { physicsRole_ = r; }

 private:
  friend class GameObject;
  friend struct ObjectInternals;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableCalled_ = false;                        // OnEnable ran and OnDisable has not yet
  std::size_t slot_ = static_cast<std::size_t>(-1);  // index in the world's behaviour list
  static constexpr std::uint8_t kFrameMoment = 1, kPhysicsStepMoment = 2, kAfterFrameMoment = 4;
  std::uint8_t emptyMoments_ = 0;  // of the every-frame moments, those found empty
  PhysicsRole physicsRole_ = PhysicsRole::None;
};

// Base for a concrete behaviour: gives it the copy that templates need. `Base` lets one
// behaviour extend another (an Image is a Widget).
template <class Self, class Base = Behaviour>
class BehaviourOf : public Base {
 public:
  std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};

}  // namespace brak
