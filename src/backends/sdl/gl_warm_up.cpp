// The warm-up of a scene's GL states.
#include "backends/sdl/gl_warm_up.h"

#include <glm/gtc/type_ptr.hpp>

#include "backends/sdl/gl_scene_lists.h"
#include "platform/camera.h"
#include "platform/scene.h"

namespace brak::glr {

void WarmUp::sceneSeen(World& world, GLuint fbo) {
  if (&world == seenWorld && world.sceneLoads() == seenLoads) return;
  const bool launch = !firstSeen;
  firstSeen = true;
  seenWorld = &world;
  seenLoads = world.sceneLoads();
  if (launch) return;

  for (auto& state : wanted)
    for (auto& row : state)
      for (const GpuMesh*& m : row) m = nullptr;
  bool sky = false;
  world.forEachObject([&](GameObject& o) {
    if (auto* c = o.get<Camera>(); c && c->targetTexture.empty() && c->backgroundColor.a >= 0.999f)
      sky = true;
    collect(o, SceneLists::underCanvas(o));
  });
  // What the scene makes mid-run, from the templates that it reserved so far.
  for (const Template* t : world.reservedTemplates()) {
    struct Walk {
      WarmUp& w;
      void operator()(const GameObject& o) const {
        w.collect(o, false);
        for (std::size_t i = 0; i < o.childCount(); ++i) (*this)(o.childAt(i));
      }
    };
    Walk{*this}(t->root());
  }

  // The scene's builder makes its scenery; what its behaviours make at scene start (the car, the
  // road) and mid-run (the effects) is not there yet in its first frame. So in a scene seen through
  // a camera under a sky (a level) the still meshes' programs are warmed with a material and
  // without (the road's pieces have one) in the states they were found in, and every animated
  // one (flames, smoke, bursts, pulses, confetti) see-through, on any mesh found: every mesh has
  // the same vertex layout.
  const GpuMesh* any = nullptr;
  for (auto& state : wanted)
    for (auto& row : state)
      for (const GpuMesh* m : row)
        if (!any) any = m;
  if (sky && any) {
    for (const MeshState s : {kSolid, kSeeThrough})
      for (int mat = 0; mat < 2; ++mat)
        if (wanted[s][0][mat] || meshWarm[s][0][mat]) want(s, 0, 1 - mat, *any);
    for (int a = 1; a < kMeshAnims; ++a)
      want(a == static_cast<int>(MeshData::Animation::Fall) ? kSeeThroughBothSides : kSeeThrough, a, 0, *any);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // Every vertex lands on one point: (0, 0, 0, 1) for the meshes.
  glm::mat4 point(0.0f);
  point[3][3] = 1.0f;
  progs.setMeshView({point, {0, -1, 0}, {}, {}, {}, {0, 0}, {0, 0, 1, 0}});
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (int s = 0; s < kMeshStates; ++s) drawMeshes(static_cast<MeshState>(s));
  if (sky) drawSky();
  drawUi();
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void WarmUp::collect(const GameObject& o, bool underCanvas) {
  for (std::size_t i = 0; i < o.behaviourCount(); ++i) {
    const auto* v = dynamic_cast<const Visual*>(&o.behaviourAt(i));
    if (!v || v->kind == MeshId::None) continue;
    const GpuMesh& m = meshes.mesh(*v);
    if (m.count == 0) continue;
    const bool both = m.animation == MeshData::Animation::Fall;
    if (underCanvas) {
      // Models inside an interface show no material.
      want(both ? kUiModelBothSides : kUiModel, static_cast<int>(m.animation), 0, m);
      continue;
    }
    const bool see = m.transparent || v->color.a < 0.999f;
    want(!see   ? kSolid
         : both ? kSeeThroughBothSides
                : kSeeThrough,
         static_cast<int>(m.animation), v->materials.empty() ? 0 : 1, m);
  }
}

void WarmUp::want(MeshState s, int anim, int material, const GpuMesh& m) {
  if (!meshWarm[s][anim][material] && !wanted[s][anim][material]) wanted[s][anim][material] = &m;
}

void WarmUp::drawMeshes(MeshState s) {
  const bool both = s == kSeeThroughBothSides || s == kUiModelBothSides;
  glDepthMask(s == kSeeThrough || s == kSeeThroughBothSides ? GL_FALSE : GL_TRUE);
  if (both)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  progs.blend(s != kSolid);
  const glm::mat4 model(1.0f);
  for (int a = 0; a < kMeshAnims; ++a)
    for (int mat = 0; mat < 2; ++mat) {
      const GpuMesh* m = wanted[s][a][mat];
      if (!m) continue;
      const MeshUniforms& mu = progs.useMesh(static_cast<MeshData::Animation>(a), mat == 1);
      glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(model));
      glBindVertexArray(m->vao);
      glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
      meshWarm[s][a][mat] = true;
      ++stats.warmed;
    }
}

void WarmUp::drawSky() {
  if (skyWarm) return;
  skyWarm = true;
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  progs.blend(false);
  progs.use(progs.skyProg);
  // A band of no height: every cell's corners on one line.
  const glm::mat4 one(1.0f);
  glUniformMatrix4fv(progs.su.invViewProj, 1, GL_FALSE, glm::value_ptr(one));
  glUniform2f(progs.su.rows, 0.0f, 0.0f);
  glBindVertexArray(progs.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++stats.warmed;
}

void WarmUp::drawUi() {
  if (uiWarm) return;
  uiWarm = true;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(progs.emptyVao);
  // A rectangle of no size; the plain colour is drawn opaque as well as see-through.
  auto draw = [&](int mode, bool blended) {
    progs.useUi(mode);
    progs.blend(blended);
    const UiUniforms& u = progs.uiu[mode];
    glUniform4f(u.rect, 0, 0, 0, 0);
    glUniform4f(u.part, 0, 0, 0, 0);
    glUniform2f(u.viewport, 1, 1);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats.warmed;
  };
  for (int m = 0; m < kUiModes; ++m) draw(m, true);
  draw(kUiPlain, false);
}

}  // namespace brak::glr
