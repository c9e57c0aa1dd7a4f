// Graphics quality levels. The renderer reads the current level; the menus apply the saved one.
#pragma once

#include <array>
#include <string_view>

namespace brak {

class QualitySettings {
 public:
  static constexpr std::array<std::string_view, 6> kNames = {"Very Low", "Low",       "Medium",
                                                             "High",     "Very High", "Ultra"};
  static constexpr int count() { return static_cast<int>(kNames.size()); }
  static int level() { return level_; }
  // Applies a level; out-of-range levels are clamped. `applyExpensiveChanges` also rebuilds what
  // is costly to change (shadow maps, anti-aliasing) now rather than at the next scene.
  static void setLevel(int level, bool applyExpensiveChanges);

 private:
  static inline int level_ = 2;
};

}  // namespace brak
