// Warming the programs.
#include "backends/sdl/gl_warm_up.h"

#include <glm/gtc/type_ptr.hpp>

namespace brak::glr {

WarmUp::~WarmUp() {
  if (mesh.vao) MeshCache::release(mesh);
  if (tex) glDeleteTextures(1, &tex);
}

void WarmUp::warm(GlPrograms& progs, GLuint fbo) {
  bool& done = fbo == 0 ? windowDone : targetsDone;
  if (done) return;
  done = true;
  if (!mesh.vao) {
    MeshData one;
    for (int i = 0; i < 3; ++i) one.vertices.push_back({{0, 0, 0}, Vec3::up(), {1, 1, 1, 1}, 0, {}, 0});
    one.indices = {0, 1, 2};
    MeshCache::upload(mesh, one);
    // As the text cache and render targets make theirs: RGBA8, linear, clamped.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthFunc(GL_LEQUAL);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);

  // The meshes: every program solid (the scene's opaque things), see-through (its transparent
  // things) and as an interface model (blended, writing depth). All vertices meet at one point.
  struct State {
    bool blend, depthWrite, materials;  // interface models show no materials
  };
  constexpr State kMeshStates[] = {{false, true, true}, {true, false, true}, {true, true, false}};
  const glm::mat4 zero(0.0f);
  const glm::mat3 nm(1.0f);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(mesh.vao);
  for (const State& s : kMeshStates) {
    progs.blend(s.blend);
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    for (int a = 0; a < kMeshAnims; ++a)
      for (const bool material : {false, true}) {
        if (material && !s.materials) continue;
        const MeshUniforms& mu = progs.useMesh(static_cast<MeshData::Animation>(a), material);
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(zero));
        glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
      }
  }

  // The sky: behind a camera's scene (depth-tested, not written) and flat behind the menus. Its
  // rows all on one line.
  glBindVertexArray(progs.emptyVao);
  progs.blend(false);
  progs.use(progs.skyProg);
  glUniform2f(progs.su.rows, 0, 0);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glDisable(GL_DEPTH_TEST);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glDepthMask(GL_TRUE);

  // The interface: every shape blended, and the plain one opaque too. Rectangles of no size.
  for (const bool blended : {true, false})
    for (int m = 0; m < kUiModes; ++m) {
      if (!blended && m != kUiPlain) continue;
      progs.useUi(m);
      progs.blend(blended);
      const UiUniforms& u = progs.uiu[m];
      glUniform4f(u.rect, 0, 0, 0, 0);
      glUniform4f(u.part, 0, 0, 0, 0);
      glUniform2f(u.viewport, 1, 1);
      glDrawArrays(GL_TRIANGLES, 0, 6);
    }
  progs.blend(true);
  glBindVertexArray(0);
}

}  // namespace brak::glr
