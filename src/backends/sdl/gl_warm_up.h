// Compiling every shader the frames will need before they need it. A software rasteriser
// (llvmpipe) compiles a program's pixel code for each GL state it is drawn in (blending, the
// depth test and writes, the target's formats, the textures it reads), at the first draw in
// that state: a level that shows a new kind of thing mid-run (the exhaust flames at a gear
// change) would stall that frame for tens of milliseconds. Warming draws each program once in
// each state the passes use it in, with triangles of no area, so nothing is written.
#pragma once

#include <epoxy/gl.h>

#include "backends/sdl/gl_mesh_cache.h"
#include "backends/sdl/gl_programs.h"

namespace brak::glr {

struct WarmUp {
  WarmUp() = default;
  ~WarmUp();
  WarmUp(const WarmUp&) = delete;
  WarmUp& operator=(const WarmUp&) = delete;

  // Warms every program and state into the bound framebuffer, once for the window's (fbo 0) and
  // once for the renderer's own targets (which share their formats). Leaves the depth test off,
  // no scissor and blending on, as the widget pass expects it.
  void warm(GlPrograms& progs, GLuint fbo);

 private:
  bool windowDone = false, targetsDone = false;
  GpuMesh mesh;    // one triangle of the meshes' vertex layout
  GLuint tex = 0;  // a texture as text and render textures are made
};

}  // namespace brak::glr
