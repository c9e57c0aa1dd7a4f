// The pool behind Sequence::promise_type's operator new: freed coroutine frames are kept in
// free lists by size class (64-byte steps up to 4 KiB) and handed out again. Frames larger than
// that go straight to the heap. A mutex keeps it safe should a frame ever be freed off the main
// thread; uncontended, it costs a few nanoseconds per sequence.
#include <array>
#include <cstddef>
#include <mutex>
#include <new>

#include "engine/sequence_runner.h"
#include "platform/sequence.h"

namespace brak {
namespace {

constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 64;  // up to 4 KiB

struct FreeBlock {
  FreeBlock* next;
};

struct FramePool {
  std::mutex lock;
  std::array<FreeBlock*, kClasses> free{};
  std::array<int, kClasses> idle{};  // blocks in each free list
};

// Spare frames kept ready per size class from a scene's start on: sequences that a running
// level starts for the first time (a manoeuvre, a flashing button) then find one.
constexpr int kSpareSmall = 16;  // classes up to kSmallBytes
constexpr int kSpareLarge = 2;   // the larger ones
constexpr std::size_t kSmallBytes = 1024;

FramePool& pool() {
  // Never destroyed: frames may be freed by static destructors that run after this one would.
  static FramePool* p = new FramePool;
  return *p;
}

std::size_t classOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  const std::size_t c = classOf(size);
  if (c >= kClasses) return ::operator new(size);
  FramePool& p = pool();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    if (FreeBlock* b = p.free[c]) {
      p.free[c] = b->next;
      --p.idle[c];
      return b;
    }
  }
  return ::operator new((c + 1) * kStep);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = classOf(size);
  if (c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  FramePool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  auto* b = static_cast<FreeBlock*>(frame);
  b->next = p.free[c];
  p.free[c] = b;
  ++p.idle[c];
}

void keepSpareSequenceFrames() {
  FramePool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  for (std::size_t c = 0; c < kClasses; ++c) {
    const int want = (c + 1) * kStep <= kSmallBytes ? kSpareSmall : kSpareLarge;
    for (; p.idle[c] < want; ++p.idle[c]) {
      auto* b = static_cast<FreeBlock*>(::operator new((c + 1) * kStep));
      b->next = p.free[c];
      p.free[c] = b;
    }
  }
}

}  // namespace brak
