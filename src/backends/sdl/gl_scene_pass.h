// The scene pass: a camera's view of the world's visuals (culled by their bounding spheres, solid
// things near to far, the sky where nothing solid was drawn, see-through things far to near), the
// flat sky gradient of a scene with no camera, and the least frame that covers the screen, which
// benchmarks measure frames against.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include <glm/glm.hpp>

#include "backends/sdl/gl_mesh_cache.h"
#include "backends/sdl/gl_programs.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/gl_shown_clock.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/world.h"

namespace brak::glr {

struct ScenePass {
  ScenePass(const RenderContent& content, GlPrograms& progs, MeshCache& meshes, ShownClock& shown,
            RenderStats& stats);
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  // Draws `visuals` through `cam` into the bound framebuffer of w x h pixels. `over`: an earlier
  // camera already drew to this target; a see-through background then keeps its picture and
  // clears only the depth. `dim`: the see-through colour that the interface lays over the whole
  // screen after it (rgb and alpha, 0 for none), folded into every colour drawn.
  void drawCamera(World& world, const std::vector<Visual*>& visuals, const Camera& cam, int w, int h,
                  const SceneLook& look, bool over = false, glm::vec4 dim = {});
  // No camera: the scene's sky gradient behind the widgets (menus), over the bound framebuffer.
  void drawFlatSky(int w, int h, const SceneLook& look, glm::vec4 dim = {});
  // The least a frame costs that covers the screen as this renderer draws it: the buffer cleared,
  // then every pixel drawn once by a depth-tested, depth-writing quad through the mesh program,
  // its colour interpolated from its corners as a mesh's is.
  void fillOnce(int w, int h, GLuint fbo);

 private:
  const RenderContent& content;
  GlPrograms& progs;
  MeshCache& meshes;
  ShownClock& shown;
  RenderStats& stats;
  struct Item {
    const Visual* visual;
    const GpuMesh* mesh;
    glm::mat4 model;
    float depth;
    float time;
  };
  std::vector<Item> opaque, transparent;
  GpuMesh floorQuad;  // the screen-covering quad of the floor frame, made when first drawn
};

}  // namespace brak::glr
