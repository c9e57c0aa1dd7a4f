// The meshes on the GPU: each built once by the content layer, by kind, style and (for the kinds
// that bake it) size, and kept for the renderer's life.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <tuple>

#include "backends/sdl/gl_renderer.h"
#include "platform/render.h"

namespace brak::glr {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  float radius = 0;  // bounding sphere about the mesh origin
  MeshData::Animation animation = MeshData::Animation::None;
  bool transparent = false;
};

struct MeshKey {
  MeshId kind;
  int variant;
  float sx, sy, sz;  // baked size, or zeros
  bool operator<(const MeshKey& o) const {
    return std::tie(kind, variant, sx, sy, sz) < std::tie(o.kind, o.variant, o.sx, o.sy, o.sz);
  }
};

struct MeshCache {
  explicit MeshCache(const RenderContent& content) : content(content) {}
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The mesh of `v`, built and put on the GPU when first asked for.
  const GpuMesh& mesh(const Visual& v);
  // Puts `scratch` on the GPU as `m` (a builder that gave no indices gave plain triangles).
  static void upload(GpuMesh& m, MeshData& scratch);
  static void release(GpuMesh& m);

  const RenderContent& content;
  std::map<MeshKey, GpuMesh> meshes;
  MeshData scratch;  // what the content layer builds into, kept for its room
};

}  // namespace brak::glr
