// The renderer's GL programs: the mesh programs (one per animation and per material or none),
// the sky's and the interface's (one per shape), each with its uniforms' locations; and the GL
// state that every pass shares through them: the program in use, whether blending is on, and
// the values of the view that the mesh programs draw in.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/render.h"

namespace brak::glr {

// One program per animation (ANIM, a MeshData::Animation) and per whether the visual has a
// material (MATERIAL), from one source with both defined before it is compiled: a software
// rasteriser runs every branch of a shader for every vertex, so one program with run-time
// switches would pay for every animation's sines on every vertex of the road.
constexpr int kMeshAnims = 6;

// The sky is a screen-wide grid whose colours are worked out per vertex: a full-screen
// per-pixel gradient costs several milliseconds on a software rasteriser.
constexpr int kSkyGrid = 12;  // cells across and down

// The interface's shaders: one program per kind of shape (kUiMode), from one source with the kind
// defined before it is compiled. A software rasteriser runs every branch of a shader for every
// pixel, so one program with a run-time switch would pay for the crack's rays and rings on
// every pixel of a panel.
enum UiMode : int {
  kUiSolid,    // a flat colour, cut at the fill fraction
  kUiRounded,  // a flat colour with rounded corners
  kUiCircle,
  kUiText,     // the alpha of a text texture
  kUiTexture,  // an rgba texture
  kUiCrack,    // a cracked pane
  kUiShadow,   // a round shadow that fades out toward its rim
  kUiPlain,    // a flat colour and nothing else: the inside of a solid or rounded box
  kUiModes
};

// A mesh program's uniforms' locations.
struct MeshUniforms {
  GLint model, viewProj, normalMat, paint, time, span, sunDir, sun, ambient, fog, fogScale, depthRow, lit;
  GLint tint, uv, dim;
};
// What the meshes of one view share (a camera's, or the interface's models'): set on each
// program as it is first used in that view.
struct MeshView {
  glm::mat4 viewProj{1.0f};
  glm::vec3 sunDir{0, -1, 0}, sun{}, ambient{}, fog{};
  glm::vec2 fogScale{};
  glm::vec4 depthRow{};
  // A see-through colour laid over the whole screen after this view (a dimmed screen behind a
  // dialog), folded into each vertex's colour instead of blended over every pixel: rgb and its
  // alpha, 0 for none.
  glm::vec4 dim{};
};
struct SkyUniforms {
  GLint invViewProj, rows, top, horizon, fog, sunDir, sun, dim;
};
struct UiUniforms {
  GLint rect, part, viewport, uv, color, size, radius, fill, tex;
};

struct GlPrograms {
  GlPrograms() = default;
  ~GlPrograms();
  GlPrograms(const GlPrograms&) = delete;
  GlPrograms& operator=(const GlPrograms&) = delete;

  // Compiles and links every program; false, with one log line, when one does not build.
  bool build();

  void use(GLuint program);
  // The view that the mesh programs draw in from now on.
  void setMeshView(const MeshView& v);
  // The mesh program for `anim` with or without a material, in use and holding this view's values.
  const MeshUniforms& useMesh(MeshData::Animation anim, bool material);
  void useUi(int mode) { use(uiProgs[mode]); }
  // Blending is turned off for what is opaque: a software rasteriser then writes the pixels
  // without reading them first.
  void blend(bool on);

  GLuint skyProg = 0;
  SkyUniforms su{};
  GLuint stretchProg = 0;  // a picture stretched over the whole target (uTex, unit 0)
  GLuint uiProgs[kUiModes] = {};
  UiUniforms uiu[kUiModes]{};
  GLuint boundProg = 0;  // the program in use, 0 when not known
  bool blending = true;  // as blend() last set it
  // The vertex array of the programs that make their own corners (the sky, the interface).
  GLuint emptyVao = 0;

 private:
  // The mesh programs, by animation and by whether the visual has a material, each with its
  // uniforms' locations and the view whose values it holds.
  struct MeshProgram {
    GLuint id = 0;
    MeshUniforms u{};
    std::uint64_t view = 0;  // meshViewNo when its view's uniforms were last set
  };
  MeshProgram meshProgs[kMeshAnims][2]{};
  MeshView meshView;
  std::uint64_t meshViewNo = 0;
};

}  // namespace brak::glr
