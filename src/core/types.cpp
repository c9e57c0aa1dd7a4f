/*
 * Finds a level by exact, case-sensitive scene name; an unknown name gives no value.
 */
#include "core/types.h"

namespace brak {

std::optional<Levels> levelFromName(std::string_view name) {
  for (int i = 0; i < kLevelCount; ++i) {
    if (kLevelNames[static_cast<std::size_t>(i)] == name) return static_cast<Levels>(i);
  }
  return std::nullopt;
}

}  // namespace brak
