/*
 * Hands each write to the inner store, then builds the event in one reused string and passes it
 * on. The listener gets a view of that string, so it must copy what it wants to keep past the next
 * report.
 */
#include "engine/watched_store.h"

#include <charconv>
#include <utility>

namespace brak {

WatchedStore::WatchedStore(Store& inner, Listener listener) : inner_(inner), listener_(std::move(listener)) {}

void WatchedStore::report() {
  if (listener_) listener_(event_);
}

void WatchedStore::setInt(std::string_view key, std::int32_t value) {
  inner_.setInt(key, value);
  if (!listener_) return;
  char digits[16];  // "-2147483648" is 11 characters
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  event_.assign("save:").append(key).append("=").append(digits, end);
  report();
}

void WatchedStore::setString(std::string_view key, std::string_view value) {
  inner_.setString(key, value);
  if (!listener_) return;
  event_.assign("save:").append(key).append("=").append(value);
  report();
}

void WatchedStore::deleteKey(std::string_view key) {
  // Asked before the deletion, as afterwards the key would be gone either way.
  const bool existed = inner_.hasKey(key);
  inner_.deleteKey(key);
  if (!listener_ || !existed) return;
  event_.assign("delete:").append(key);
  report();
}

}  // namespace brak
