// Multicast events: subscribers add a handler and keep the handle to remove it; raising calls
// the handlers in subscription order. Raising with no subscribers does nothing. A handler may
// unsubscribe itself or others while the event is being raised; handlers added during a raise
// are first called by the next raise.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace brak {

struct Subscription {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Subscription subscribe(Handler h) {
    const Subscription s{++lastId_};
    // While raising, the running handler lives in slots_, so new ones wait aside.
    (raising_ > 0 ? pending_ : slots_).push_back({s.id, std::move(h)});
    return s;
  }

  // Makes room for `n` handlers, so that subscribing later (in a running level) allocates nothing.
  void reserve(std::size_t n) {
    slots_.reserve(n);
    pending_.reserve(n);
  }

  // Removes the handler; a handle that is empty or already removed is ignored.
  void unsubscribe(Subscription& s) {
    if (s.id == 0) return;
    for (auto& slot : slots_) {
      if (slot.id == s.id) {
        slot.id = 0;
        ++dead_;
      }
    }
    std::erase_if(pending_, [&](const Slot& p) { return p.id == s.id; });
    s.id = 0;
    compact();
  }

  bool hasSubscribers() const { return subscriberCount() > 0; }
  std::size_t subscriberCount() const { return slots_.size() - dead_ + pending_.size(); }

  void raise(Args... args) {
    ++raising_;
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (slots_[i].id != 0) slots_[i].handler(args...);
    }
    --raising_;
    compact();
  }

  void clear() {
    for (auto& slot : slots_) slot.id = 0;
    dead_ = slots_.size();
    pending_.clear();
    compact();
  }

 private:
  struct Slot {
    std::uint64_t id;
    Handler handler;
  };
  void compact() {
    if (raising_ > 0) return;
    if (dead_ > 0) {
      std::erase_if(slots_, [](const Slot& s) { return s.id == 0; });
      dead_ = 0;
    }
    if (!pending_.empty()) {
      for (auto& p : pending_) slots_.push_back(std::move(p));
      pending_.clear();
    }
  }

  std::vector<Slot> slots_;
  std::vector<Slot> pending_;
  std::size_t dead_ = 0;
  int raising_ = 0;
  std::uint64_t lastId_ = 0;
};

}  // namespace brak
