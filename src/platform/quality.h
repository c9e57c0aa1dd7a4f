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

  // What each level changes on screen, lowest first: how far the fog lets the road be seen (a
  // fraction of the level's own fog distances; what lies past the fog is not drawn at all), and
  // whether the models of the interface cast their shadows.
  struct Look {
    float fogReach;
    bool shadows;
  };
  static constexpr Look look(int level) {
    constexpr Look kLooks[] = {{0.55f, false}, {0.75f, true}, {1.0f, true}};
    return kLooks[level < 0 ? 0 : level > 2 ? 2 : level];
  }
  // Applies a level; out-of-range levels are clamped. `applyExpensiveChanges` also rebuilds what
  // is costly to change (shadow maps, anti-aliasing) now rather than at the next scene.
  static void setLevel(int level, bool applyExpensiveChanges);

 private:
  static inline int level_ = 2;
};

}  // namespace brak
