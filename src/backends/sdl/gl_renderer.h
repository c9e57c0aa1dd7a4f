// The OpenGL 3.3 core renderer: draws a world's Visuals through its cameras (those that draw
// into render textures first), then its widgets on top. It maps the game's left-handed world
// (+x on the player's left) to the screen itself, so that +x shows on the left.
// It needs a current GL context (see sdl_window.h); it knows no device beyond that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/looks.h"
#include "platform/math.h"
#include "platform/render.h"

namespace brak {

class World;

// What the renderer asks of the content layer: meshes by id and style, scene looks, and by
// their names the looks of sprites and the motions of animators' states (see platform/looks.h).
// The renderer holds no name of the game's own. One left empty draws plain and still.
struct RenderContent {
  std::function<void(MeshId, int variant, Vec3 size, MeshData&)> buildMesh;
  std::function<bool(MeshId)> bakesSize;
  std::function<SceneLook(std::string_view scene)> lookFor;
  std::function<SpriteLook(std::string_view sprite)> spriteLook;
  std::function<StateMotion(std::string_view state)> stateMotion;
};

// Counts of the last frame, for tests and benchmarks.
struct RenderStats {
  int cameras = 0;
  int drawn = 0;   // visuals drawn, all cameras
  int culled = 0;  // visuals outside a camera's view
  int widgets = 0;
  int triangles = 0;  // of the visuals drawn
  int warmed = 0;     // programs drawn in a GL state for the first time by the warm-up
};

class GlRenderer {
 public:
  explicit GlRenderer(RenderContent content);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // False when the shaders did not build (the reason was logged once).
  bool ok() const;

  // Draws one frame into the framebuffer `targetFbo` (0: the window) of w x h pixels. The
  // virtual screen (Canvas::screenSize) is stretched over it.
  void render(World& world, int pixelWidth, int pixelHeight, unsigned targetFbo = 0);
  // Follows the world's animated effects through a frame that is not drawn (headless runs that
  // take screenshots call it every frame).
  void observe(World& world);
  // Draws one frame into the renderer's own offscreen buffer of w x h (benchmarks).
  void renderOffscreen(World& world, int width, int height);
  // Only clears the same offscreen buffer: the reference that a frame's cost is measured against.
  void clearOffscreen(int width, int height);
  // Clears it and covers it once with one depth-tested quad, as a mesh is drawn: the least that
  // a frame covering the screen with meshes costs, against which a budget can be judged.
  void fillOffscreen(int width, int height);
  // Draws one frame offscreen at w x h and reads it back: RGBA, rows from the top.
  bool renderToImage(World& world, int width, int height, std::vector<std::uint8_t>& rgba);
  // Reads back the offscreen buffer as it stands, when it is w x h: RGBA, rows from the top.
  bool readOffscreen(int width, int height, std::vector<std::uint8_t>& rgba);

  // The share of the frame's pixels each way (0.5 to 1) that the cameras drawing to the screen
  // draw at: below 1 the 3D scene is drawn into a buffer of its own at that scale and stretched
  // over the frame (filtered linearly) before the widgets are drawn on it at full size. Holds
  // for every frame until it is set again; 1 at first.
  void setSceneScale(float scale);
  float sceneScale() const;

  const RenderStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brak
