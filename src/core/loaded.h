// The result of loading a data file: either a value or a message that names the file and the
// entry at fault. Loading never throws.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace brak {

template <class T>
struct Loaded {
  std::optional<T> value;
  std::string error;  // empty when value holds

  static Loaded ok(T v) { return Loaded{std::move(v), {}}; }
  static Loaded fail(std::string message) { return Loaded{std::nullopt, std::move(message)}; }
  explicit operator bool() const { return value.has_value(); }
};

}  // namespace brak
