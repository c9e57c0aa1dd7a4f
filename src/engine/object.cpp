// Scene objects, transforms and behaviours: the parts that do not depend on the frame loop.
// Everything that concerns a running scene is forwarded to the object's world.
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/object.h"
#include "platform/world.h"

namespace brak {

// ---- Transform ------------------------------------------------------------------------------

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

void Transform::markStale() {
  stale_ = true;
  for (auto& c : owner_->children_) c->transform_.touch();
}

namespace {
// Shape versions are drawn from one counter, so that a transform made where another one lay
// never takes over a version kept from the other.
std::uint64_t lastShapeVersion = 0;
}  // namespace

void Transform::refresh() const {
  const Transform* p = parent();
  if (!p) {
    if (!(worldRotation_ == localRotation_) || !(worldScale_ == localScale_))
      shapeVersion_ = ++lastShapeVersion;
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  } else {
    // The parent's shape version standing still means its rotation and scale compare equal to
    // those kept; otherwise they are compared.
    const std::uint64_t parentShape = p->shapeVersion();
    if (!offsetKept_ || keptParent_ != p ||
        (keptParentShape_ != parentShape &&
         (!(keptParentRotation_ == p->worldRotation_) || !(keptParentScale_ == p->worldScale_)))) {
      const Quat pr = p->worldRotation_;
      const Vec3 ps = p->worldScale_;
      worldRotation_ = pr * localRotation_;
      worldScale_ = scaled(ps, localScale_);
      // As transformPoint adds them: the parent's position plus this turned, scaled offset.
      keptOffset_ = pr * scaled(ps, localPosition_);
      keptParent_ = p;
      keptParentRotation_ = pr;
      keptParentScale_ = ps;
      offsetKept_ = true;
      shapeVersion_ = ++lastShapeVersion;
    }
    keptParentShape_ = parentShape;
    worldPosition_ = p->worldPosition_ + keptOffset_;
  }
  stale_ = false;
  ++worldVersion_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return position() + rotation() * scaled(lossyScale(), local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const Vec3 v = rotation().inverse() * (world - position());
  const Vec3 s = lossyScale();
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Transform::setPosition(Vec3 p) {
  const Transform* par = parent();
  setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
  const Transform* par = parent();
  setLocalRotation(par ? (par->rotation().inverse() * q).normalized() : q);
}

void Transform::translate(Vec3 d, bool local) {
  if (local) d = rotation() * d;
  setPosition(position() + d);
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
  GameObject& me = *owner_;
  GameObject* np = newParent ? &newParent->gameObject() : nullptr;
  if (np == me.parent_) return;
  for (GameObject* a = np; a; a = a->parent_)
    assert(a != &me && "an object cannot become its own descendant");
  const Vec3 wp = position();
  const Quat wr = rotation();
  const bool wasActive = me.activeInHierarchy();

  std::unique_ptr<GameObject> self;
  if (me.parent_) {
    auto& sib = me.parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == &me; });
    self = std::move(*it);
    sib.erase(it);
  }
  me.parent_ = np;
  me.refreshShown();
  offsetKept_ = false;
  touch();
  if (self) {
    if (np) {
      np->children_.push_back(std::move(self));
    } else {
      assert(me.world_ && "a template part cannot leave its template");
      me.world_->takeRoot(std::move(self));
    }
  } else {
    // It was a root of the world.
    assert(me.world_);
    auto owned = me.world_->releaseRoot(me);
    if (np) np->children_.push_back(std::move(owned));
  }
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
  }
  if (me.world_) me.world_->parentChanged(me);
  const bool nowActive = me.activeInHierarchy();
  if (me.world_ && wasActive != nowActive) me.world_->activeChanged(me, nowActive);
}

// ---- GameObject -----------------------------------------------------------------------------

// ---- lifetimes ------------------------------------------------------------------------------

namespace {
// Slot 0 is never handed out, so that a Life made by default reads as expired whatever the table
// holds. Objects are made and removed on the main thread.
struct LifeTable {
  std::vector<std::uint32_t> generations;
  std::vector<std::uint32_t> free;
  LifeTable() {
    generations.reserve(kRoom);
    free.reserve(kRoom);
    generations.push_back(1);
  }
  static constexpr std::size_t kRoom = 1 << 16;  // objects alive at a time before the table grows
};
LifeTable& lifeTable() {
  static LifeTable* t = new LifeTable;  // never destroyed: objects in statics go after it
  return *t;
}
}  // namespace

namespace detail {
std::uint32_t* lifeGenerations = lifeTable().generations.data();
}  // namespace detail

GameObject::GameObject(std::string name) : name_(std::move(name)) {
  LifeTable& t = lifeTable();
  if (!t.free.empty()) {
    lifeSlot_ = t.free.back();
    t.free.pop_back();
  } else {
    lifeSlot_ = static_cast<std::uint32_t>(t.generations.size());
    t.generations.push_back(1);
    detail::lifeGenerations = t.generations.data();
  }
  lifeGeneration_ = t.generations[lifeSlot_];
}

GameObject::~GameObject() {
  // From here on every Ref to this object reads as expired, before its behaviours and children
  // go (members are destroyed after this body).
  LifeTable& t = lifeTable();
  std::uint32_t& g = t.generations[lifeSlot_];
  g = g + 1 == 0 ? 1 : g + 1;
  t.free.push_back(lifeSlot_);
}

void GameObject::setName(std::string n) {
  name_ = std::move(n);
  sharedName_ = nullptr;
  if (world_) world_->renamed(*this);
}

void GameObject::refreshShown() {
  const bool now = active_ && !destroyed_ && (!parent_ || parent_->shown_);
  if (now == shown_) return;
  shown_ = now;
  for (auto& c : children_) c->refreshShown();
}

void GameObject::setActive(bool active) {
  if (active_ == active || destroyed_) return;
  const bool was = activeInHierarchy();
  active_ = active;
  refreshShown();
  const bool now = activeInHierarchy();
  if (world_ && was != now) world_->activeChanged(*this, now);
}

GameObject* GameObject::child(std::string_view n) const {
  for (const auto& c : children_)
    if (c->name() == n) return c.get();
  return nullptr;
}

GameObject* GameObject::find(std::string_view path) const {
  const GameObject* o = this;
  while (o && !path.empty()) {
    const auto slash = path.find('/');
    o = o->child(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(o);
}

GameObject* GameObject::findDeep(std::string_view n) {
  if (name() == n) return this;
  for (auto& c : children_)
    if (auto* f = c->findDeep(n)) return f;
  return nullptr;
}

GameObject& GameObject::createChild(std::string n) {
  auto c = std::make_unique<GameObject>(std::move(n));
  GameObject& ref = *c;
  ref.parent_ = this;
  ref.refreshShown();
  children_.push_back(std::move(c));
  if (world_) world_->adopt(ref);
  return ref;
}

void GameObject::attach(std::unique_ptr<Behaviour> b) {
  b->owner_ = this;
  Behaviour& ref = *b;
  behaviours_.push_back(std::move(b));
  if (world_) world_->behaviourAdded(ref);
}

void GameObject::destroy() {
  if (destroyed_) return;
  if (!world_) return;  // template parts live as long as their template
  world_->destroyed(*this);
}

// ---- Behaviour ------------------------------------------------------------------------------

Transform& Behaviour::transform() const { return owner_->transform(); }

World& Behaviour::world() const {
  assert(owner_ && owner_->world() && "world() of a behaviour that is not in a scene");
  return *owner_->world();
}

void Behaviour::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (e && owner_ && owner_->world()) owner_->world()->behaviourEnabled(*this);
  if (!created_ || !owner_->activeInHierarchy()) return;
  if (e && !enableCalled_) {
    enableCalled_ = true;
    OnEnable();
  } else if (!e && enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

SequenceId Behaviour::start(Sequence s) { return world().startSequence(*owner_, std::move(s)); }
void Behaviour::stop(SequenceId id) { world().stopSequence(id); }
void Behaviour::stopAllSequences() { world().stopSequencesOf(*owner_); }

void RefMap::operator()(GameObject*& p) const {
  if (!p) return;
  if (GameObject* c = copyOf(p)) p = c;
}

namespace {
template <class List, class Key>
auto copyIn(const List& list, Key from) -> decltype(list.front().second) {
  auto it = std::lower_bound(list.begin(), list.end(), from,
                             [](const auto& e, Key k) { return std::less<>{}(e.first, k); });
  return it != list.end() && it->first == from ? it->second : nullptr;
}
}  // namespace

void RefMap::seal() {
  const auto byFrom = [](const auto& a, const auto& b) { return std::less<>{}(a.first, b.first); };
  std::sort(objects_.begin(), objects_.end(), byFrom);
  std::sort(behaviours_.begin(), behaviours_.end(), byFrom);
}

GameObject* RefMap::copyOf(const GameObject* from) const { return copyIn(objects_, from); }
Behaviour* RefMap::copyOf(const Behaviour* from) const { return copyIn(behaviours_, from); }

}  // namespace brak
