// A Store that passes every call to another Store and reports each write as a trace event,
// "save:KEY=VALUE" (an integer in decimal, a text as is) or "delete:KEY". Reads are not reported.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/store.h"

namespace brak {

class WatchedStore final : public Store {
 public:
  using Listener = std::function<void(std::string_view event)>;

  // `inner` must outlive this object. An empty listener reports nothing.
  WatchedStore(Store& inner, Listener listener);

  std::int32_t getInt(std::string_view key) override { return inner_.getInt(key); }
  std::string getString(std::string_view key) override { return inner_.getString(key); }
  bool hasKey(std::string_view key) override { return inner_.hasKey(key); }
  void save() override { inner_.save(); }

  // Each write is reported after the inner store has taken it, so a listener that reads the
  // store sees the new value. Every set is reported, even one that writes the value already held.
  void setInt(std::string_view key, std::int32_t value) override;
  void setString(std::string_view key, std::string_view value) override;
  // Deleting a key that is absent changes nothing, so it is passed on but not reported: a game
  // that clears keys defensively every frame would otherwise flood the trace.
  void deleteKey(std::string_view key) override;

 private:
  void report();

  Store& inner_;
  Listener listener_;
  std::string event_;  // reused between reports so that a write allocates only when a key grows
};

}  // namespace brak
