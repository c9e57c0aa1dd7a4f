// Box volumes, rigid bodies, hinge joints, contact starts and ray casts.
//
// Sections: volumes and joints, the lists, the step, contact delivery, ray casts, geometry.
#include "engine/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/object_internals.h"
#include "platform/log.h"

namespace brak {
namespace {

using OI = ObjectInternals;

std::uint64_t pairKey(std::uint64_t a, std::uint64_t b) {
  if (a > b) std::swap(a, b);
  return (a << 32) | (b & 0xffffffffu);
}

Vec3 absv(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

template <class F>
void guardedContact(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    logLine(std::string("contact: ") + e.what());
  } catch (...) {
    logLine("contact: unknown error");
  }
}

}  // namespace

// ---- volumes and joints ---------------------------------------------------------------------

RigidBody* BoxVolume::attachedBody() const {
  for (GameObject* o = &gameObject(); o; o = o->parent())
    for (std::size_t i = 0; i < o->behaviourCount(); ++i)
      if (Behaviour& b = o->behaviourAt(i); OI::physicsRole(b) == OI::PhysicsRole::Body)
        return static_cast<RigidBody*>(&b);
  return nullptr;
}

Vec3 BoxVolume::worldCenter() const { return transform().transformPoint(center); }
Vec3 BoxVolume::worldHalfExtents() const { return absv(scaled(size, transform().lossyScale())) * 0.5f; }
Quat BoxVolume::worldRotation() const { return transform().rotation(); }
BoxVolume::WorldBox BoxVolume::worldBox() const {
  const Transform& t = transform();
  const Vec3 scale = t.lossyScale();
  const Quat q = t.rotation();
  // As transformPoint and worldHalfExtents work them out.
  return {t.position() + q * scaled(scale, center), absv(scaled(size, scale)) * 0.5f, q};
}

void HingeJoint::connect(RigidBody* body) {
  connected_ = Ref<RigidBody>(body);
  if (!body) return;
  const Transform& anchor = body->transform();
  localOffset_ = anchor.inverseTransformPoint(transform().position());
  localTurn_ = anchor.rotation().inverse() * transform().rotation();
}

void HingeJoint::follow() {
  RigidBody* body = connected_.get();
  if (!body) return;
  const Transform& anchor = body->transform();
  transform().setPosition(anchor.transformPoint(localOffset_));
  transform().setRotation((anchor.rotation() * localTurn_).normalized());
}

// ---- the lists ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const std::vector<Behaviour*>& slots, const std::uint64_t& shownEpoch)
    : slots_(slots), shownEpoch_(shownEpoch) {
  // Room for a level's volumes and bodies, made once: a copy made mid-run adds to the lists.
  constexpr std::size_t kRoom = 1024;
  volumes_.reserve(kRoom);
  carriers_.reserve(kRoom);
  bodies_.reserve(kRoom);
  joints_.reserve(kRoom);
  live_.reserve(kRoom);
  kept_.reserve(kRoom);
  mayBeShown_.reserve(kRoom);
  bodiesShown_.reserve(kRoom);
  jointsShown_.reserve(kRoom);
  byZ_.reserve(kRoom);
  pairs_.reserve(64);
  before_.reserve(64);
  starts_.reserve(64);
}

void PhysicsWorld::refresh() {
  if (!dirty_) return;
  dirty_ = false;
  volumes_.clear();
  carriers_.clear();
  bodies_.clear();
  joints_.clear();
  for (Behaviour* b : slots_) {
    if (!b || OI::owner(*b)->isDestroyed()) continue;
    switch (OI::physicsRole(*b)) {
      case OI::PhysicsRole::Volume: {
        auto* v = static_cast<BoxVolume*>(b);
        if (v->physicsId_ == 0) v->physicsId_ = ++lastId_;
        volumes_.push_back(v);
        carriers_.push_back(v->attachedBody());
        break;
      }
      case OI::PhysicsRole::Body:
        bodies_.push_back(static_cast<RigidBody*>(b));
        break;
      case OI::PhysicsRole::Joint:
        joints_.push_back(static_cast<HingeJoint*>(b));
        break;
      case OI::PhysicsRole::None:
        break;
    }
  }
  kept_.assign(volumes_.size(), KeptBox{});
  live_.reserve(volumes_.size());
  byZ_.reserve(volumes_.size());
  mayBeShown_.reserve(volumes_.size());
  bodiesShown_.reserve(bodies_.size());
  jointsShown_.reserve(joints_.size());
  shownStale_ = true;
}

void PhysicsWorld::lookForShown() {
  // A behaviour is only ever shown or enabled through a change that moves the epoch on, so one
  // that was hidden at the last look is still hidden while the epoch stays.
  if (!shownStale_ && shownSeen_ == shownEpoch_) return;
  mayBeShown_.clear();
  for (std::size_t k = 0; k < volumes_.size(); ++k)
    if (volumes_[k]->isActiveAndEnabled()) mayBeShown_.push_back(static_cast<std::uint32_t>(k));
  bodiesShown_.clear();
  for (RigidBody* r : bodies_)
    if (r->isActiveAndEnabled()) bodiesShown_.push_back(r);
  jointsShown_.clear();
  for (HingeJoint* j : joints_)
    if (j->isActiveAndEnabled()) jointsShown_.push_back(j);
  shownSeen_ = shownEpoch_;
  shownStale_ = false;
}

const PhysicsWorld::Box& PhysicsWorld::keptBox(std::size_t k) {
  BoxVolume* v = volumes_[k];
  KeptBox& kept = kept_[k];
  const Transform& t = v->transform();
  const std::uint64_t version = t.worldVersion();
  const bool ownKept = kept.made && kept.center == v->center && kept.size == v->size;
  if (ownKept && kept.version == version) return kept.box;
  // The shape version standing still means the rotation and scale compare equal to those kept.
  const std::uint64_t shape = t.shapeVersion();
  if (ownKept && (kept.shape == shape || (kept.rotation == t.rotation() && kept.scale == t.lossyScale()))) {
    // Only moved (the road carrying it): the box's turned parts stay, and its centre is the new
    // position plus the same turned offset, as transformPoint adds them.
    kept.box.center = t.position() + kept.offset;
    kept.box.min = kept.box.center - kept.reach;
    kept.box.max = kept.box.center + kept.reach;
  } else {
    kept.box = worldBox(*v, &kept.offset, &kept.reach);
    kept.rotation = t.rotation();
    kept.scale = t.lossyScale();
    kept.center = v->center;
    kept.size = v->size;
    kept.made = true;
  }
  kept.shape = shape;
  kept.version = version;
  return kept.box;
}

void PhysicsWorld::gatherLive() {
  live_.clear();
  for (const std::uint32_t k : mayBeShown()) {
    BoxVolume* v = volumes_[k];
    if (!v->isActiveAndEnabled()) continue;
    live_.push_back({v, carriers_[k], &keptBox(k)});
  }
}

// ---- the step -------------------------------------------------------------------------------

// Sort and sweep along z, the road's axis: a box only meets those whose lowest z lies within
// its own z range widened by the longest box. Most of the scene is far along the road.
template <class Test>
void PhysicsWorld::sweepAlongZ(Test&& test) {
  const std::size_t n = live_.size();
  byZ_.resize(n);
  float longest = 0;
  bool unbounded = false;  // a box without a finite z range: every box is swept
  for (std::size_t i = 0; i < n; ++i) {
    byZ_[i] = static_cast<std::uint32_t>(i);
    const float length = live_[i].box->max.z - live_[i].box->min.z;
    if (!std::isfinite(length)) unbounded = true;
    longest = std::max(longest, length);
  }
  auto lowestZ = [&](std::uint32_t k) {
    const float z = live_[k].box->min.z;
    return std::isnan(z) ? -std::numeric_limits<float>::infinity() : z;
  };
  std::sort(byZ_.begin(), byZ_.end(), [&](std::uint32_t x, std::uint32_t y) {
    const float zx = lowestZ(x), zy = lowestZ(y);
    return zx < zy || (zx == zy && x < y);
  });
  for (std::size_t i = 0; i < n; ++i) {
    if (!live_[i].body) continue;  // static volumes meet nothing by themselves
    const Box& x = *live_[i].box;
    // Every box that overlaps in z starts between these (with a margin for rounding).
    const float from = unbounded ? -std::numeric_limits<float>::infinity()
                                 : x.min.z - longest - (std::fabs(x.min.z) + longest) * 1e-5f - 1e-5f;
    auto it = std::lower_bound(byZ_.begin(), byZ_.end(), from,
                               [&](std::uint32_t k, float z) { return lowestZ(k) < z; });
    for (; it != byZ_.end() && !(lowestZ(*it) > x.max.z); ++it) test(i, *it);
  }
}

void PhysicsWorld::step(float dt) {
  refresh();
  lookForShown();
  for (RigidBody* r : bodiesShown_) {
    if (r->isKinematic || !r->isActiveAndEnabled()) continue;
    if (r->velocity == Vec3::zero()) continue;
    Transform& t = r->transform();
    t.setPosition(t.position() + r->velocity * dt);
  }
  // A body's move can show or hide nothing, so the joints' list made above still holds.
  for (HingeJoint* j : jointsShown_)
    if (j->isActiveAndEnabled()) j->follow();

  gatherLive();
  pairs_.clear();
  starts_.clear();
  const std::size_t n = live_.size();
  // Tests live_[i] (carried by a body) against live_[j]; a new overlap is a start.
  auto test = [&](std::size_t i, std::size_t j) __attribute__((always_inline)) {
    const Live& a = live_[i];
    const Live& b = live_[j];
    if (j == i || b.body == a.body) return;
    if (b.body && j < i) return;  // a pair of two bodies is tested once, from the first
    const Box& x = *a.box;
    const Box& y = *b.box;
    // Along the road first: that is where most boxes lie apart.
    if (x.max.z < y.min.z || y.max.z < x.min.z || x.max.x < y.min.x || y.max.x < x.min.x ||
        x.max.y < y.min.y || y.max.y < x.min.y)
      return;
    if (!overlap(x, y)) return;
    const std::uint64_t key = pairKey(a.volume->physicsId_, b.volume->physicsId_);
    pairs_.push_back(key);
    if (!std::binary_search(before_.begin(), before_.end(), key))
      starts_.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), a.volume, b.volume});
  };
  std::size_t carried = 0;
  for (const Live& l : live_) carried += l.body ? 1 : 0;
  // With few volumes carried by bodies (the car's, a ball's), testing each of them against every
  // other volume costs less than sorting them all; the pairs found are the same either way, and
  // both lists are put in order below.
  constexpr std::size_t kDirectTests = 1024;
  if (carried * n <= kDirectTests) {
    for (std::size_t i = 0; i < n; ++i)
      if (live_[i].body)
        for (std::size_t j = 0; j < n; ++j) test(i, j);
  } else {
    sweepAlongZ(test);
  }
  std::sort(starts_.begin(), starts_.end(),
            [](const Start& p, const Start& q) { return p.i < q.i || (p.i == q.i && p.j < q.j); });
  std::sort(pairs_.begin(), pairs_.end());
  before_.swap(pairs_);
  for (const Start& s : starts_) deliver(s);
  starts_.clear();
}

// ---- contact delivery -----------------------------------------------------------------------

namespace {

// Calls f on every running behaviour of the volume's object, and of its body's object when that
// is another object.
template <class F>
void eachReceiver(BoxVolume& v, F&& f) {
  GameObject& own = v.gameObject();
  RigidBody* body = v.attachedBody();
  GameObject* other = body ? &body->gameObject() : nullptr;
  for (GameObject* o : {&own, other == &own ? nullptr : other}) {
    if (!o) continue;
    for (std::size_t i = 0; i < o->behaviourCount(); ++i) {
      Behaviour& b = o->behaviourAt(i);
      if (OI::runnable(b)) guardedContact([&] { f(b); });
    }
  }
}

void tell(BoxVolume& self, BoxVolume& other, bool trigger) {
  GameObject& obj = other.gameObject();
  if (trigger) {
    TriggerContact c{&self, &other, &obj, obj.tag(), obj.transform().position()};
    eachReceiver(self, [&](Behaviour& b) { b.OnTriggerContact(c); });
  } else {
    SolidContact c{&self, &other, &obj, obj.tag(), other.attachedBody(), obj.parent()};
    eachReceiver(self, [&](Behaviour& b) { b.OnSolidContact(c); });
  }
}

}  // namespace

void PhysicsWorld::deliver(const Start& s) {
  const bool trigger = s.a->isTrigger || s.b->isTrigger;
  tell(*s.a, *s.b, trigger);
  tell(*s.b, *s.a, trigger);
}

// ---- ray casts ------------------------------------------------------------------------------

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RayHit& hit, float maxDistance) {
  const float len = direction.length();
  if (!(len > 0) || !std::isfinite(len)) return false;
  const Vec3 dir = direction / len;
  refresh();
  bool found = false;
  float best = 0;
  for (const std::uint32_t k : mayBeShown()) {
    BoxVolume* v = volumes_[k];
    if (!v->isActiveAndEnabled()) continue;
    const float d = rayDistance(keptBox(k), origin, dir);
    if (d < 0 || d > maxDistance) continue;
    if (!found || d < best) {
      found = true;
      best = d;
      hit = RayHit{&v->gameObject(), v, d, origin + dir * d, v->isTrigger};
    }
  }
  return found;
}

// ---- geometry -------------------------------------------------------------------------------

PhysicsWorld::Box PhysicsWorld::worldBox(const BoxVolume& v, Vec3* offset, Vec3* reachOut) {
  Box b;
  const Transform& t = v.transform();
  const Quat q = v.worldRotation();
  // The centre as transformPoint gives it: the position plus the turned, scaled offset.
  const Vec3 turned = t.rotation() * scaled(t.lossyScale(), v.center);
  b.center = t.position() + turned;
  b.axis[0] = q * Vec3::right();
  b.axis[1] = q * Vec3::up();
  b.axis[2] = q * Vec3::forward();
  b.half = v.worldHalfExtents();
  const Vec3 reach = absv(b.axis[0]) * b.half.x + absv(b.axis[1]) * b.half.y + absv(b.axis[2]) * b.half.z;
  b.min = b.center - reach;
  b.max = b.center + reach;
  if (offset) *offset = turned;
  if (reachOut) *reachOut = reach;
  return b;
}

// Separating-axis test of two oriented boxes: the 3 + 3 face axes and the 9 edge products.
bool PhysicsWorld::overlap(const Box& a, const Box& b) {
  constexpr float kEps = 1e-6f;
  const float ha[3] = {a.half.x, a.half.y, a.half.z};
  const float hb[3] = {b.half.x, b.half.y, b.half.z};
  float r[3][3], ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = dot(a.axis[i], b.axis[j]);
      ar[i][j] = std::fabs(r[i][j]) + kEps;
    }
  const Vec3 d = b.center - a.center;
  const float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};
  for (int i = 0; i < 3; ++i) {
    const float rb = hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2];
    if (std::fabs(t[i]) > ha[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j];
    const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > ra + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
      const float rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
      const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(tl) > ra + rb) return false;
    }
  }
  return true;
}

float PhysicsWorld::rayDistance(const Box& b, Vec3 origin, Vec3 dir) {
  const Vec3 rel = origin - b.center;
  const float h[3] = {b.half.x, b.half.y, b.half.z};
  float o[3], d[3];
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    o[i] = dot(rel, b.axis[i]);
    d[i] = dot(dir, b.axis[i]);
    if (std::fabs(o[i]) > h[i]) inside = false;
  }
  if (inside) return -1;
  float tmin = -std::numeric_limits<float>::infinity();
  float tmax = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > h[i]) return -1;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i];
    float t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1;
  }
  if (tmax < 0 || tmin < 0) return -1;
  return tmin;
}

}  // namespace brak
