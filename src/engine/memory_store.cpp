/*
 * Serves typed reads and writes from one ordered map; reading a key that is absent or holds the
 * other kind gives zero or an empty string.
 */
#include "engine/memory_store.h"

#include <utility>

namespace brak {

const MemoryStore::Value* MemoryStore::find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::int32_t MemoryStore::getInt(std::string_view key) {
  const Value* v = find(key);
  const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
  return i ? *i : 0;
}

std::string MemoryStore::getString(std::string_view key) {
  const Value* v = find(key);
  // After setInt(k, 5) this gives an empty string, not "5": get_if matches the held kind and
  // converts nothing.
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string();
}

void MemoryStore::setInt(std::string_view key, std::int32_t value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = value;
  } else {
    // Only a new key needs its own Key built; an overwrite keeps the stored one.
    values_.emplace(Key(key.data(), key.size()), value);
  }
}

void MemoryStore::setString(std::string_view key, std::string_view value) {
  const auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::string(value);
  } else {
    values_.emplace(Key(key.data(), key.size()), std::string(value));
  }
}

bool MemoryStore::hasKey(std::string_view key) { return values_.find(key) != values_.end(); }

void MemoryStore::deleteKey(std::string_view key) {
  const auto it = values_.find(key);
  // Erasing by iterator avoids building a Key; an absent key is a no-op.
  if (it != values_.end()) values_.erase(it);
}

}  // namespace brak
