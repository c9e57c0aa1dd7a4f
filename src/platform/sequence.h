// Timed sequences: routines that run a step, wait for a later frame or for some seconds, and go
// on. They are C++20 coroutines returning Sequence, started on a behaviour (Behaviour::start),
// resumed by the frame loop in the order they were started, and ended when their owner object
// is hidden or destroyed. A sequence that is a member function of a behaviour (or whose first
// parameter is one) also ends when that behaviour's object goes, whichever object started it:
// the spawner may run the car's manoeuvre, and the car's removal must not leave it running on
// freed memory.
//
//   Sequence Crash() {
//     co_await Wait::Seconds(3);      // scaled seconds: stops while the time scale is 0
//     co_await Wait::RealSeconds(1);  // unscaled seconds
//     co_await Wait::NextFrame();
//     co_await Other();               // runs a nested sequence to its end
//   }
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/life.h"

namespace brak {

namespace Wait {
struct Seconds {
  explicit Seconds(float s) : seconds(s) {}
  float seconds;
};
struct RealSeconds {
  explicit RealSeconds(float s) : seconds(s) {}
  float seconds;
};
struct NextFrame {};
}  // namespace Wait

// The clocks that waits are measured against, kept by the frame loop.
struct SequenceTime {
  double scaled = 0;        // scaled seconds since boot
  double real = 0;          // unscaled seconds since boot
  std::uint64_t frame = 0;  // frames since boot
};

class GameObject;
class SequenceRunner;

class Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind : std::uint8_t { None, Scaled, Real, NextFrame, Child };

  struct promise_type {
    WaitKind kind = WaitKind::None;
    double until = 0;              // for Scaled and Real waits
    std::uint64_t sinceFrame = 0;  // a wait always lasts at least until the next frame
    const SequenceTime* time = nullptr;
    SequenceRunner* runner = nullptr;
    Handle parent;  // the sequence waiting for this one, if nested
    Handle child;   // the nested sequence this one waits for
    bool failed = false;
    // The object whose behaviour the routine belongs to, when it belongs to one; read only
    // while `subject` says it exists.
    const GameObject* subjectObject = nullptr;
    Life subject;

    promise_type() = default;
    // A member function's first parameter is its object; a behaviour there becomes the subject.
    template <class Self, class... Args>
    requires requires(const Self& self) {
      { self.gameObject().lifetime() } -> std::same_as<Life>;
    }
    explicit promise_type(const Self& self, const Args&...)
        : subjectObject(&self.gameObject()), subject(self.gameObject().lifetime()) {}

    // Coroutine frames come from a pool of recycled blocks, so that starting a sequence in a
    // running level (a count-up, a manoeuvre) allocates only the first time a frame of that size
    // is needed.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct TimedWait {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    TimedWait await_transform(Wait::Seconds w) { return arm(WaitKind::Scaled, w.seconds); }
    TimedWait await_transform(Wait::RealSeconds w) { return arm(WaitKind::Real, w.seconds); }
    TimedWait await_transform(Wait::NextFrame) { return arm(WaitKind::NextFrame, 0); }

    struct ChildWait {
      Handle child;
      bool await_ready() const noexcept { return !child; }
      bool await_suspend(Handle self);
      void await_resume() const noexcept {}
    };
    ChildWait await_transform(Sequence&& nested) { return ChildWait{nested.release()}; }

   private:
    TimedWait arm(WaitKind k, float seconds);
  };

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  explicit Sequence(Handle h) : h_(h) {}
  Handle h_;
};

// Names a started sequence, to stop it early.
struct SequenceId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(SequenceId, SequenceId) = default;
};

}  // namespace brak
