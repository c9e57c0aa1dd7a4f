// Scene objects and their transforms. An object has a name, a tag, a shown/hidden state,
// children by name and behaviours. Objects of a running scene belong to a World; objects that
// belong to no world are parts of templates (see scene.h).
//
// Sections: Ref (weak references), Transform, GameObject.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/life.h"
#include "platform/math.h"
#include "platform/recycled.h"

namespace brak {

class World;
class Behaviour;
class GameObject;
struct ObjectInternals;

namespace detail {
// `b` as a T, or null. Whether a class of behaviour is a T is worked out once, by a dynamic_cast,
// and kept by its type_info: frame code looks for components of every object it meets, and a
// type query per behaviour each time would cost more than the rest of the search. Scene objects
// are used on the main thread only.
template <class T>
T* behaviourAs(Behaviour& b);
}  // namespace detail

// A weak reference to an object or a behaviour: it reads as null once the object is gone
// (destroyed and removed at the end of its frame), never as a dangling pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p);  // defined below, once GameObject is complete
  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const {
    assert(get() && "dereferencing an empty Ref");
    return get();
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  Life life_;
};

class Transform {
 public:
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    ownChanged();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = q;
    ownChanged();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    ownChanged();
  }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

  // World-space values, through the parents.
  Vec3 position() const {
    if (stale_) refresh();
    return worldPosition_;
  }
  void setPosition(Vec3 p);
  Quat rotation() const {
    if (stale_) refresh();
    return worldRotation_;
  }
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
  Vec3 lossyScale() const {
    if (stale_) refresh();
    return worldScale_;
  }

  // Local +z, +y and +x in world space.
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 right() const { return rotation() * Vec3::right(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  // Moves by d in world space, or in the object's own axes when `local` is true.
  void translate(Vec3 d, bool local = false);
  // Turns by Euler angles (degrees) about the object's own axes.
  void rotate(Vec3 degrees) { rotateBy(Quat::euler(degrees)); }
  // The same with the turn made once: a behaviour that turns by the same angles every frame
  // keeps the quaternion rather than working out its sines again.
  void rotateBy(Quat turn) { setLocalRotation((localRotation_ * turn).normalized()); }

  // Changes whenever the world values are worked out again, so that what is made from them
  // (a volume's world box) can be kept until then.
  std::uint64_t worldVersion() const {
    if (stale_) refresh();
    return worldVersion_;
  }
  // Changes whenever the world rotation or scale may have changed (a move alone leaves it), so
  // that what is made from them alone can be kept while only the position changes.
  std::uint64_t shapeVersion() const {
    if (stale_) refresh();
    return shapeVersion_;
  }

  Transform* parent() const;
  // Re-parents the object. With `keepWorld` the world position and rotation stay and the local
  // values are recomputed; without it the local values stay.
  void setParent(Transform* parent, bool keepWorld = true);

  GameObject& gameObject() const { return *owner_; }

 private:
  friend class GameObject;
  explicit Transform(GameObject* owner) : owner_(owner) {}
  // The world values are worked out from the parent's when first read after a change to this
  // transform or an ancestor, and kept: a stale transform has only stale descendants.
  void touch() {
    if (!stale_) markStale();
  }
  void markStale();
  void refresh() const;
  // A local value changed: the offset kept from the parent's values is made again.
  void ownChanged() {
    offsetKept_ = false;
    touch();
  }
  GameObject* owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::one();
  mutable bool stale_ = true;
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  mutable Vec3 worldScale_ = Vec3::one();
  mutable std::uint64_t worldVersion_ = 0;
  mutable std::uint64_t shapeVersion_ = 0;
  // The parent's world rotation and scale at the last refresh, and what they gave: while they and
  // the local values stay, a move of the parent only moves this by the same offset.
  mutable bool offsetKept_ = false;
  mutable const Transform* keptParent_ = nullptr;
  mutable std::uint64_t keptParentShape_ = 0;  // the parent's shapeVersion then
  mutable Quat keptParentRotation_{};
  mutable Vec3 keptParentScale_{};
  mutable Vec3 keptOffset_{};
};

class GameObject {
 public:
  // A detached object, as a template part. Scene objects come from World::create.
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  // Objects live in recycled memory (platform/recycled.h).
  static void* operator new(std::size_t bytes) { return recycled::take(bytes); }
  static void operator delete(void* p, std::size_t bytes) noexcept { recycled::give(p, bytes); }

  const std::string& name() const { return sharedName_ ? *sharedName_ : name_; }
  void setName(std::string n);
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  // Shown or hidden. A hidden object and everything under it takes part in nothing.
  bool activeSelf() const { return active_; }
  // Shown itself, not destroyed, and so is every ancestor. Kept up to date as a flag.
  bool activeInHierarchy() const { return shown_; }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject& childAt(std::size_t i) const { return *children_[i]; }
  // The first direct child with this name, or null.
  GameObject* child(std::string_view name) const;
  // A descendant by a path of names separated by '/', or null.
  GameObject* find(std::string_view path) const;
  // The first object named `name` in this subtree (this object included), depth first.
  GameObject* findDeep(std::string_view name);

  // A new child, at the local origin. In a world it joins the scene at once.
  GameObject& createChild(std::string name);

  // Adds a behaviour. In a world its creation moments run now (or at the end of the batch that
  // builds a scene or a template copy).
  template <class T, class... A>
  T& add(A&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto b = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *b;
    attach(std::move(b));
    return ref;
  }
  template <class T>
  T* get() const {
    for (const auto& b : behaviours_)
      if (T* t = detail::behaviourAs<T>(*b)) return t;
    return nullptr;
  }
  // The first behaviour of type T in this subtree, shown objects only unless asked.
  template <class T>
  T* getInChildren(bool includeHidden = false) const {
    if (!includeHidden && !activeInHierarchy()) return nullptr;
    if (auto* t = get<T>()) return t;
    for (const auto& c : children_)
      if (auto* t = c->getInChildren<T>(includeHidden)) return t;
    return nullptr;
  }
  std::size_t behaviourCount() const { return behaviours_.size(); }
  Behaviour& behaviourAt(std::size_t i) const { return *behaviours_[i]; }

  // Leaves the game at once (hidden to every moment, its sequences end) and is removed at the
  // end of the frame. Its children go with it.
  void destroy();
  bool isDestroyed() const { return destroyed_; }

  World* world() const { return world_; }
  std::uint64_t id() const { return id_; }

  // The lifetime token behind Ref: expires when the object is removed.
  Life lifetime() const { return Life(lifeSlot_, lifeGeneration_); }

 private:
  friend class Transform;
  friend struct ObjectInternals;
  void attach(std::unique_ptr<Behaviour> b);
  // Works activeInHierarchy out again from the parent's, and for the subtree when it changed.
  void refreshShown();

  std::string name_;
  // A template's copy reads its name from the template part, which lasts as long as the
  // program's template library: making a copy then copies no text.
  const std::string* sharedName_ = nullptr;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool destroyed_ = false;
  bool shown_ = true;  // activeInHierarchy
  Transform transform_{this};
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>, recycled::Allocator<std::unique_ptr<GameObject>>> children_;
  std::vector<std::unique_ptr<Behaviour>, recycled::Allocator<std::unique_ptr<Behaviour>>> behaviours_;
  World* world_ = nullptr;
  std::uint64_t id_ = 0;
  std::uint32_t lifeSlot_ = 0, lifeGeneration_ = 0;  // set by the constructor
};

}  // namespace brak

#include "platform/behaviour.h"

namespace brak {

inline bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

template <class T>
T* detail::behaviourAs(Behaviour& b) {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return dynamic_cast<T*>(&b);
  } else {
    struct Known {
      const std::type_info* type;
      bool isT;
    };
    static constexpr std::size_t kRoom = 32;  // classes remembered; others are asked each time
    static Known known[kRoom];
    static std::size_t count = 0;
    const std::type_info* type = &typeid(b);
    for (std::size_t i = 0; i < count; ++i)
      if (known[i].type == type) return known[i].isT ? static_cast<T*>(&b) : nullptr;
    T* t = dynamic_cast<T*>(&b);
    if (count < kRoom) known[count++] = {type, t != nullptr};
    return t;
  }
}

template <class T>
Ref<T>::Ref(T* p) : ptr_(p) {
  if (!p) return;
  if constexpr (std::is_base_of_v<GameObject, T>)
    life_ = p->lifetime();
  else
    life_ = p->gameObject().lifetime();
}

}  // namespace brak
