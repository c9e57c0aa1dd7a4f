// Physics as game code sees it: box volumes attached to objects (triggers or solid), rigid
// bodies that carry a velocity, a hinge joint that attaches a part to a body, contact starts
// delivered to behaviours, and ray casts.
//
// Rules of the physics step (after every behaviour's OnPhysicsStep):
//   1. every rigid body that is not kinematic moves by velocity × step;
//   2. every hinged part is put back at its place on its connected body;
//   3. contact starts are reported. Only shown, enabled volumes take part. A pair is tested
//      when at least one of its two volumes is carried by a rigid body (on the volume's object
//      or its nearest ancestor that has one), and never when both are carried by the same
//      body. A pair with a trigger volume gives a TriggerContact, two solid volumes give a
//      SolidContact. A contact starts once: while the two volumes keep overlapping it is not
//      reported again; after they part (or one is hidden) a new overlap starts a new contact.
//      Each side hears of the other: every running behaviour on its volume's object, and on
//      its body's object when that is another one.
// Solid volumes are reported, never pushed apart: the game sets the velocities it wants.
//
// Ray casts go through the Physics service: world().service<Physics>(), which the engine
// always provides.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"

namespace brak {

class RigidBody;

// An oriented box: `center` and `size` are in the object's own axes and scaled by its world
// scale; the box turns with the object.
class BoxVolume : public BehaviourOf<BoxVolume> {
 public:
  BoxVolume() { setPhysicsRole(PhysicsRole::Volume); }
  Vec3 center{};
  Vec3 size = Vec3::one();
  bool isTrigger = false;

  // The rigid body that carries this volume: on its object or the nearest ancestor with one.
  // Null for a static volume.
  RigidBody* attachedBody() const;

  // The box in world space: its centre, its half extents along its own axes, its rotation.
  Vec3 worldCenter() const;
  Vec3 worldHalfExtents() const;
  Quat worldRotation() const;
  // All three from one read of the transform, to the bit as the three above give them.
  struct WorldBox {
    Vec3 center, halfExtents;
    Quat rotation;
  };
  WorldBox worldBox() const;

 private:
  friend class PhysicsWorld;
  std::uint64_t physicsId_ = 0;  // given by the engine when it first sees the volume
};

// A body that moves by its velocity each physics step, unless kinematic (moved by code only).
class RigidBody : public BehaviourOf<RigidBody> {
 public:
  RigidBody() { setPhysicsRole(PhysicsRole::Body); }
  Vec3 velocity{};  // world units per scaled second
  bool isKinematic = false;
};

// Hangs its object from `connectedBody`: once connected, the object keeps the position and
// rotation it had relative to the body, put back after every physics step.
class HingeJoint : public BehaviourOf<HingeJoint> {
 public:
  HingeJoint() { setPhysicsRole(PhysicsRole::Joint); }
  // Connects to `body` (null disconnects) and remembers the present relative placement.
  void connect(RigidBody* body);
  RigidBody* connectedBody() const { return connected_.get(); }
  // Puts the object back at its place on the body; the engine calls it every physics step.
  void follow();

 private:
  Ref<RigidBody> connected_;
  Vec3 localOffset_{};
  Quat localTurn_{};
};

// The car's volume entered another volume (at least one of the two is a trigger).
struct TriggerContact {
  BoxVolume* self = nullptr;     // the receiving side's volume
  BoxVolume* other = nullptr;    // the volume met
  GameObject* object = nullptr;  // the other volume's object
  std::string_view tag;          // its object's tag
  Vec3 position;                 // its object's world position
};

// Two solid volumes struck each other.
struct SolidContact {
  BoxVolume* self = nullptr;
  BoxVolume* other = nullptr;
  GameObject* object = nullptr;  // the struck object (the other volume's object)
  std::string_view tag;          // its tag
  RigidBody* body = nullptr;     // the rigid body that carries it, or null
  GameObject* holder = nullptr;  // the object that holds the struck object (its parent), or null
};

// The first volume a ray meets.
struct RayHit {
  GameObject* object = nullptr;
  BoxVolume* volume = nullptr;
  float distance = 0;  // from the ray's origin, world units
  Vec3 point;
  bool isTrigger = false;
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  virtual ~Physics() = default;
  // Casts a ray from `origin` along `direction` (any length but zero) up to `maxDistance`.
  // Shown, enabled volumes are hit, triggers included; a volume that contains the origin is
  // not. Returns whether something was hit and, if so, fills `hit` with the nearest.
  virtual bool raycast(Vec3 origin, Vec3 direction, RayHit& hit, float maxDistance = kInfinity) = 0;
};

}  // namespace brak
