// Memory for the parts of a scene (objects, behaviours, their lists, lifetime tokens) comes from
// free lists, one per size class: what a destroyed object gives back is what the next one of the
// same size takes, so a running level that makes and destroys things asks the system for no
// memory once the lists hold enough. World::reserve fills them ahead of need, at scene start.
#pragma once

#include <cstddef>
#include <new>

namespace brak::recycled {

// A block of at least `bytes`, aligned for any scalar type. Give it back with the same size.
void* take(std::size_t bytes);
void give(void* block, std::size_t bytes) noexcept;

// Blocks made so far that sit in the free lists now, for tests.
std::size_t idleBlocks();

// Fills every free list of the smaller sizes up to a few spare blocks, for the parts that a
// running level makes beyond what it reserved. The world calls it at each scene start.
void keepSpares();

// A standard allocator over the free lists, for the containers and tokens of scene parts.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  // T is the element type, a pointer for a container of pointers.
  // NOLINTBEGIN(bugprone-sizeof-expression)
  T* allocate(std::size_t n) { return static_cast<T*>(take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T)); }
  // NOLINTEND(bugprone-sizeof-expression)
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace brak::recycled
