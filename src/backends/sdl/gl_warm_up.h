// The warm-up of a scene's GL states: a software rasteriser (llvmpipe) compiles a program's pixel
// code for each GL state it is drawn in, at the first draw in that state, which stalls that frame
// by up to a tenth of a second (the HUD and the exhaust flames at the start of a run, the flames
// again at the first gear change). When a scene is first drawn (behind a level's fade), each
// program is drawn once in each state that the scene's frames use, with triangles of no area, so
// that nothing is written and the compiling is done there. Each state is warmed once per renderer
// (a process has one).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "backends/sdl/gl_mesh_cache.h"
#include "backends/sdl/gl_programs.h"
#include "backends/sdl/gl_renderer.h"
#include "platform/object.h"
#include "platform/world.h"

namespace brak::glr {

class WarmUp {
 public:
  WarmUp(GlPrograms& progs, MeshCache& meshes, RenderStats& stats)
      : progs(progs), meshes(meshes), stats(stats) {}

  // Warms, into the bound framebuffer `fbo`, the states of the world's scene when the renderer
  // sees it for the first time: not in the first scene it draws (the launch's picture would wait
  // for states that it does not use).
  void sceneSeen(World& world, GLuint fbo);

 private:
  // How a mesh is drawn: a scene's solid and see-through things (paper pieces showing both
  // sides), and models inside an interface.
  enum MeshState : int {
    kSolid,
    kSeeThrough,
    kSeeThroughBothSides,
    kUiModel,
    kUiModelBothSides,
    kMeshStates
  };

  void collect(const GameObject& o, bool underCanvas);
  void want(MeshState s, int anim, int material, const GpuMesh& m);
  void drawMeshes(MeshState s);
  void drawSky();
  void drawUi();

  GlPrograms& progs;
  MeshCache& meshes;
  RenderStats& stats;
  const World* seenWorld = nullptr;
  std::uint64_t seenLoads = 0;
  bool firstSeen = false;
  // A mesh of each program (animation, material) wanted in each state this scene, and whether
  // the state was warmed in this process.
  const GpuMesh* wanted[kMeshStates][kMeshAnims][2] = {};
  bool meshWarm[kMeshStates][kMeshAnims][2] = {};
  bool skyWarm = false, uiWarm = false;
};

}  // namespace brak::glr
