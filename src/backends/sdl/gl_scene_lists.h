// What a frame draws, gathered from the world: the visuals outside interfaces, the cameras in
// their drawing order (those that draw into render textures first), the canvases by sorting
// order. Gathering also makes each object's meshes ready when it first exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "backends/sdl/gl_mesh_cache.h"
#include "backends/sdl/gl_render_target.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/world.h"

namespace brak::glr {

// The per-frame lists' room, made once.
inline constexpr std::size_t kFrameRoom = 4096;

struct SceneLists {
  SceneLists(MeshCache& meshes, RenderTextures& textures);

  // Fills the lists for this frame. A new scene's render textures are cleared first.
  void gather(World& world);
  // Whether `o` lies inside an interface: its models are drawn with it, in the widget pass.
  static bool underCanvas(const GameObject& o);

  std::vector<Visual*> visuals;
  std::vector<Camera*> cameras;
  std::vector<std::pair<int, GameObject*>> canvases;

 private:
  void prepareMeshes(const GameObject& o);
  void prepareTree(const GameObject& o);

  MeshCache& meshes;
  RenderTextures& textures;
  // Meshes are made ready for every object once, when it first exists (shown or not), and for
  // the templates that the scene reserved, rather than when first drawn mid-run.
  std::uint64_t newestPrepared = 0;  // the highest object id whose meshes are ready
  std::uint64_t preparedLoads = 0;   // the world's scene loads then
  const World* preparedWorld = nullptr;
  std::size_t preparedTemplates = 0;  // of the world's reserved templates
};

}  // namespace brak::glr
