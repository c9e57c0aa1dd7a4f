// Our physics: the volumes, bodies and joints of the running world, the physics-step work that
// follows the behaviours' own steps (integration, joints, contact starts) and ray casts.
// Nothing here allocates per step once a scene runs: the lists are rebuilt only when behaviours
// come or go, and every buffer keeps its capacity.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics.h"

namespace brak {

class PhysicsWorld final : public Physics {
 public:
  // `slots` is the world's list of behaviours (entries may be null); `shownEpoch` changes
  // whenever a behaviour may have been shown or enabled (it may change on hiding too).
  PhysicsWorld(const std::vector<Behaviour*>& slots, const std::uint64_t& shownEpoch);

  // Behaviours came or went: the lists are rebuilt before the next use.
  void markDirty() { dirty_ = true; }
  // After the behaviours' physics steps: moves bodies by dt scaled seconds, puts hinged parts
  // back, then reports the contacts that started in this step.
  void step(float dt);
  bool raycast(Vec3 origin, Vec3 direction, RayHit& hit, float maxDistance = kInfinity) override;

  // An oriented box in world space.
  struct Box {
    Vec3 center;
    Vec3 axis[3];   // unit axes
    Vec3 half;      // half extents along the axes
    Vec3 min, max;  // its bounding box
  };
  // With `offset` and `reach`, also the centre's turned offset from the position and the half
  // size of the bounding box, which stay while only the position changes.
  static Box worldBox(const BoxVolume& v, Vec3* offset = nullptr, Vec3* reach = nullptr);
  static bool overlap(const Box& a, const Box& b);
  // Distance along a unit direction to the box, or a negative value for a miss. A ray that
  // starts inside the box misses it.
  static float rayDistance(const Box& b, Vec3 origin, Vec3 unitDirection);

  std::size_t volumeCount() {
    refresh();
    return volumes_.size();
  }

 private:
  struct Live {
    BoxVolume* volume;
    RigidBody* body;
    const Box* box;  // in kept_, which is not resized while a step runs
  };
  struct Start {
    std::uint32_t i, j;  // indices in live_: starts are delivered in the order of these pairs
    BoxVolume* a;
    BoxVolume* b;
  };
  void refresh();
  // The volumes (indices in volumes_), bodies and joints that may be shown and enabled: those
  // that were at the last look, lists made again only after something may have been shown or
  // enabled. Each is still checked where it is used.
  void lookForShown();
  const std::vector<std::uint32_t>& mayBeShown() {
    lookForShown();
    return mayBeShown_;
  }
  // volumes_[k]'s world box, made again only when its transform or its own box changed.
  const Box& keptBox(std::size_t k);
  void gatherLive();
  template <class Test>
  void sweepAlongZ(Test&& test);
  void deliver(const Start& s);

  const std::vector<Behaviour*>& slots_;
  const std::uint64_t& shownEpoch_;
  bool dirty_ = true;
  bool shownStale_ = true;
  std::uint64_t shownSeen_ = 0;  // shownEpoch_ when mayBeShown_ was made
  std::vector<std::uint32_t> mayBeShown_;
  std::vector<RigidBody*> bodiesShown_;
  std::vector<HingeJoint*> jointsShown_;
  std::uint64_t lastId_ = 0;
  std::vector<BoxVolume*> volumes_;
  std::vector<RigidBody*> carriers_;  // volumes_[k]'s body, found when the lists are rebuilt
  std::vector<RigidBody*> bodies_;
  std::vector<HingeJoint*> joints_;
  // volumes_[k]'s world box and what it was made from: kept while neither changes.
  struct KeptBox {
    std::uint64_t version = 0;
    std::uint64_t shape = 0;  // its transform's shapeVersion
    Vec3 center, size;        // the volume's own
    Quat rotation;            // its transform's world rotation and scale
    Vec3 scale;
    Vec3 offset, reach;  // see worldBox
    bool made = false;
    Box box;
  };
  std::vector<KeptBox> kept_;
  std::vector<Live> live_;             // shown volumes, this step
  std::vector<std::uint32_t> byZ_;     // live_ indices by the boxes' lowest z: the broad phase
  std::vector<std::uint64_t> pairs_;   // overlapping pairs this step, sorted
  std::vector<std::uint64_t> before_;  // overlapping pairs of the last step, sorted
  std::vector<Start> starts_;
};

}  // namespace brak
