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
  // fraction of the level's own fog distances; what lies past the fog is not drawn at all),
  // whether the models of the interface cast their shadows, and the share of the window's pixels
  // each way that a software renderer (llvmpipe, softpipe) draws the 3D scene at.
  struct Look {
    float fogReach;
    bool shadows;
    float softwareScale;
  };
  static constexpr Look look(int level) {
    // A smaller scene does not pay on a software renderer yet: llvmpipe stretches the picture back
    // up for about as much as the pixels it saved (City at 1920x1080: 17.4 ms at 0.67 against
    // 12.1 ms at full size), so every level draws it at full size until the stretch is cheaper.
    constexpr Look kLooks[] = {{0.55f, false, 1.0f}, {0.75f, true, 1.0f}, {1.0f, true, 1.0f}};
    return kLooks[level < 0 ? 0 : level > 2 ? 2 : level];
  }

  // The render scale the player chose, percent (the RenderScale setting); 0: automatic.
  static int renderScale() { return renderScale_; }
  static void setRenderScale(int percent) { renderScale_ = percent < 0 ? 0 : percent; }
  // The share of a frame's pixels each way (0.5 to 1) that the 3D scene is drawn at before it is
  // scaled up under the interface, which keeps its full size. A chosen percent holds everywhere
  // (below 50 it reads as 50, above 100 as 100); automatic (0) picks `level`'s softwareScale for
  // frames shown in a window by a software renderer, and 1 for everything else: a GPU, and
  // pictures taken offscreen, which are to come out alike on every machine.
  static constexpr float sceneScale(int percent, int level, bool softwareWindow) {
    if (percent > 0) return static_cast<float>(percent < 50 ? 50 : percent > 100 ? 100 : percent) / 100.0f;
    return softwareWindow ? look(level).softwareScale : 1.0f;
  }
  // Applies a level; out-of-range levels are clamped. `applyExpensiveChanges` also rebuilds what
  // is costly to change (shadow maps, anti-aliasing) now rather than at the next scene.
  static void setLevel(int level, bool applyExpensiveChanges);

 private:
  static inline int level_ = 2;
  static inline int renderScale_ = 0;
};

}  // namespace brak
