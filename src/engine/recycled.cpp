// The free lists behind scene parts: blocks are sized in steps of 16 bytes up to kLargest and
// kept for reuse when given back; larger ones go to the system straight. The lists only grow to
// the most that was alive at once, and they are shared by every world of the program.
#include "platform/recycled.h"

#include <array>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define BRAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRAK_ASAN 1
#endif
#endif
#ifdef BRAK_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace brak::recycled {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClasses = kLargest / kStep;

struct Node {
  Node* next;
};

struct Lists {
  std::mutex mutex;  // objects are made on the main thread; the lock only keeps the lists sound
  std::array<Node*, kClasses> heads{};
  std::array<int, kClasses> idleIn{};
  std::size_t idle = 0;
};

// Spare blocks kept from a scene's start on, for sizes up to kSpareBytes.
constexpr int kSpares = 32;
constexpr std::size_t kSpareBytes = 512;

Lists& lists() {
  // Never destroyed: objects held by other statics give their blocks back during exit.
  static Lists* l = new Lists;
  return *l;
}

std::size_t classOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

// Under AddressSanitizer an idle block is poisoned past its link, so that a part used after it
// was destroyed is still reported although its memory went back to a list rather than to the
// system. The link stays readable: the leak checker follows it to find the idle blocks.
void rest(Node* n, std::size_t c) {
#ifdef BRAK_ASAN
  ASAN_POISON_MEMORY_REGION(n + 1, (c + 1) * kStep - sizeof(Node));
#else
  (void)n, (void)c;
#endif
}
void wake(Node* n, std::size_t c) {
#ifdef BRAK_ASAN
  ASAN_UNPOISON_MEMORY_REGION(n + 1, (c + 1) * kStep - sizeof(Node));
#else
  (void)n, (void)c;
#endif
}

}  // namespace

void* take(std::size_t bytes) {
  if (bytes > kLargest) return ::operator new(bytes);
  const std::size_t c = classOf(bytes);
  {
    Lists& l = lists();
    std::lock_guard lock(l.mutex);
    if (Node* n = l.heads[c]) {
      wake(n, c);
      l.heads[c] = n->next;
      --l.idle;
      --l.idleIn[c];
      return n;
    }
  }
  return ::operator new((c + 1) * kStep);
}

void give(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = classOf(bytes);
  Lists& l = lists();
  std::lock_guard lock(l.mutex);
  auto* n = static_cast<Node*>(block);
  n->next = l.heads[c];
  l.heads[c] = n;
  rest(n, c);
  ++l.idle;
  ++l.idleIn[c];
}

void keepSpares() {
  Lists& l = lists();
  std::lock_guard lock(l.mutex);
  for (std::size_t c = 0; (c + 1) * kStep <= kSpareBytes; ++c)
    for (; l.idleIn[c] < kSpares; ++l.idleIn[c], ++l.idle) {
      auto* n = static_cast<Node*>(::operator new((c + 1) * kStep));
      n->next = l.heads[c];
      l.heads[c] = n;
      rest(n, c);
    }
}

std::size_t idleBlocks() {
  Lists& l = lists();
  std::lock_guard lock(l.mutex);
  return l.idle;
}

}  // namespace brak::recycled
