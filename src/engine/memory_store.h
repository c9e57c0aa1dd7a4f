// A Store that keeps its values in memory only, for as long as the object lives. Tests use it
// directly, and SqliteStore keeps one as the mirror that serves its reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/recycled.h"
#include "platform/store.h"

namespace brak {

class MemoryStore final : public Store {
 public:
  // A key holds either an integer or a text; writing the other kind replaces it.
  using Value = std::variant<std::int32_t, std::string>;

  std::int32_t getInt(std::string_view key) override;
  void setInt(std::string_view key, std::int32_t value) override;
  std::string getString(std::string_view key) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) override;
  void deleteKey(std::string_view key) override;
  void save() override {}

  // The typed value of a key, or nullptr when absent. Valid until the key is next written.
  const Value* find(std::string_view key) const;
  std::size_t size() const { return values_.size(); }
  // Calls f(key, value) for every key, in key order.
  template <class F>
  void forEach(F&& f) const {
    for (const auto& [key, value] : values_) f(std::string_view(key), value);
  }

 private:
  // std::less<> lets lookups take a string_view without building a std::string. Keys and
  // entries live in recycled memory, so that a key first written in a running level's frame takes
  // room kept for it.
  using Key = std::basic_string<char, std::char_traits<char>, recycled::Allocator<char>>;
  std::map<Key, Value, std::less<>, recycled::Allocator<std::pair<const Key, Value>>> values_;
};

}  // namespace brak
