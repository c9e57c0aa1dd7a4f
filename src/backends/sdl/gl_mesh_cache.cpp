// The meshes on the GPU.
#include "backends/sdl/gl_mesh_cache.h"

#include <algorithm>
#include <cstddef>

namespace brak::glr {

// Hands the renderer a GPU mesh for a visual, building it on the first request and keeping it in a
// map from then on. mesh() makes a key, and on a miss has the content layer fill the shared
// scratch, which upload() copies into GL buffers. The map never moves its entries, so a returned
// reference stays valid while more meshes are added. A GL context must be current for a miss and
// for the destructor, which frees everything.
const GpuMesh& MeshCache::mesh(const Visual& v) {
  const bool bake = content.bakesSize && content.bakesSize(v.kind);
  // Size enters the key only for kinds that bake it; for the others zeros let visuals of size 2
  // and 5 share one mesh, built with whichever size was asked for first.
  const MeshKey key{v.kind, v.variant, bake ? v.size.x : 0, bake ? v.size.y : 0, bake ? v.size.z : 0};
  auto it = meshes.find(key);
  if (it != meshes.end()) return it->second;
  GpuMesh& m = meshes[key];
  scratch.vertices.clear();
  scratch.indices.clear();
  if (content.buildMesh) content.buildMesh(v.kind, v.variant, v.size, scratch);
  upload(m, scratch);
  return m;
}

void MeshCache::upload(GpuMesh& m, MeshData& scratch) {
  m.animation = scratch.animation;
  m.transparent = scratch.transparent;
  // Drawing goes by index, so six plain vertices get the indices 0 to 5, two triangles.
  if (scratch.indices.empty())  // a builder that gave plain triangles
    for (std::uint32_t i = 0; i < scratch.vertices.size(); ++i) scratch.indices.push_back(i);
  m.count = static_cast<GLsizei>(scratch.indices.size());
  for (const auto& vx : scratch.vertices) m.radius = std::max(m.radius, vx.position.length());
  // A farthest vertex 2 from the origin gives a radius of 7 here.
  if (m.animation != MeshData::Animation::None) m.radius *= 3.5f;  // animated pieces travel
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.vertices.size() * sizeof(MeshVertex)),
               scratch.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ebo);
  // The vertex array records this binding, so it must be bound before and unbound only afterwards.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(scratch.indices.size() * sizeof(std::uint32_t)),
               scratch.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  // GL takes an attribute's offset in the bound buffer as a pointer.
  // NOLINTBEGIN(performance-no-int-to-ptr)
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, paint)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, pieceCentre)));
  // NOLINTEND(performance-no-int-to-ptr)
  glBindVertexArray(0);
}

void MeshCache::release(GpuMesh& m) {
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ebo);
  glDeleteVertexArrays(1, &m.vao);
}

MeshCache::~MeshCache() {
  for (auto& [k, m] : meshes) release(m);
}

}  // namespace brak::glr
