// Life: whether a scene object still exists, as a token that owns nothing. Refs (object.h), the
// sequence runner and callbacks handed to longer-lived services (owned_callback.h) ask it before
// they touch the object.
#pragma once

#include <cstdint>

namespace brak {

class GameObject;

namespace detail {
// The generation table behind Life (object.cpp): the current generation of every slot.
extern std::uint32_t* lifeGenerations;
}  // namespace detail

// Whether an object still exists, without owning anything: each object holds a slot in one table
// of generations while it exists, and its removal moves the slot's generation on, so every Life
// taken from it reads as expired from then on. Slots are reused, so making and removing objects
// allocates nothing once the table has grown to the most objects alive at a time.
class Life {
 public:
  Life() = default;
  bool expired() const { return generation_ == 0 || detail::lifeGenerations[slot_] != generation_; }

 private:
  friend class GameObject;
  Life(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;  // 0: never alive
};

}  // namespace brak
