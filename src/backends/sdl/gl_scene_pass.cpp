// The scene pass.
#include "backends/sdl/gl_scene_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "backends/sdl/gl_scene_lists.h"
#include "backends/sdl/gl_transforms.h"
#include "platform/animator.h"
#include "platform/object.h"

namespace brak::glr {
namespace {

// Where the horizon crosses the middle of the screen, in NDC y (a little below, so that the
// gradient meets the fog), clamped to the screen.
float horizonNdc(const Camera& cam, const glm::mat4& vp, float farP) {
  // Projects a point far ahead at eye height, with the view's pitch dropped, so the result is the
  // row where level sight lines end. A level camera gets 0 - 0.08 = -0.08. drawCamera starts the
  // sky gradient at this row, so -1 means the whole screen.
  const Vec3 f = cam.transform().forward();
  glm::vec3 flat(f.x, 0, f.z);
  if (glm::length(flat) < 1e-4f) return -1.0f;  // looking straight up or down: draw it all
  flat = glm::normalize(flat);
  const glm::vec3 eye = g(cam.viewPosition());
  const glm::vec4 p = vp * glm::vec4(eye + flat * (farP * 0.98f), 1.0f);
  // A w near zero or negative would fling the row far off or mirror it, so such a view also gets
  // the whole screen.
  if (p.w <= 1e-4f) return -1.0f;
  // A camera pitched far down clamps to 1, which leaves the gradient no height; one pitched far up
  // clamps to -1.
  return std::clamp(p.y / p.w - 0.08f, -1.0f, 1.0f);
}

// What an animator's state moves on a 3D object (the content's row for the state): the figures
// walk, sway, tumble and flatten.
glm::mat4 stateMotion(const RenderContent& content, const GameObject& o) {
  // The matrix goes between the object's world matrix and the visual's own offset, so the motion
  // is about the object's origin and carries all of its visuals alike. With no active animator, no
  // state or no content hook it is the identity.
  const Animator* a = o.get<Animator>();
  if (!a || !a->isActiveAndEnabled() || a->currentState().empty() || !content.stateMotion)
    return glm::mat4(1.0f);
  const FigureMotion f = content.stateMotion(a->currentState()).figure;
  const float t = a->stateTime();
  glm::mat4 m(1.0f);
  switch (f.kind) {
    case FigureMotion::Kind::None:
      break;
    case FigureMotion::Kind::Stride: {
      // Here the rate is in full cycles a second. The lift takes the sine's absolute value, so
      // there are two hops to each sway from side to side: at rate 2, the first top of a hop comes
      // at t = 0.125, where step is pi/2.
      const float step = t * 2 * 3.14159265f * f.rate;
      m = glm::translate(m, glm::vec3(0, std::fabs(std::sin(step)) * f.lift, 0));
      m = glm::rotate(m, std::sin(step) * glm::radians(f.sway), glm::vec3(0, 0, 1));
      break;
    }
    case FigureMotion::Kind::Rock:
      // No factor of 2 pi here, unlike Stride: the rate is in radians a second, so a rate of 3.14
      // takes about two seconds to rock there and back.
      m = glm::rotate(m, std::sin(t * f.rate) * glm::radians(f.sway), glm::vec3(0, 0, 1));
      break;
    case FigureMotion::Kind::Tumble:
      // glm appends each step on the right, so the last one acts on the model first: down by lift,
      // spin, up again. The pair of moves puts the pivot at height lift instead of at the origin.
      // Spin is in degrees a second.
      m = glm::translate(m, glm::vec3(0, f.lift, 0));
      m = glm::rotate(m, t * glm::radians(f.spin.x), glm::vec3(1, 0, 0));
      m = glm::rotate(m, t * glm::radians(f.spin.y), glm::vec3(0, 1, 0));
      m = glm::translate(m, glm::vec3(0, -f.lift, 0));
      break;
    case FigureMotion::Kind::Flatten: {
      // The full stretch is reached at 1/rate of the state and then held: rate 4 ends a quarter of
      // the way in. The stretch is added to 1, so -0.9 leaves a tenth of that side.
      const float k = std::min(a->normalizedTime() * f.rate, 1.0f);
      m = glm::scale(m, glm::vec3(1 + f.stretch.x * k, 1 + f.stretch.y * k, 1 + f.stretch.z * k));
      break;
    }
  }
  return m;
}

}  // namespace

// All five arguments are kept as references and must outlive the pass; GlRenderer::Impl declares
// them ahead of it for that reason. The reserved room spares frames of up to kFrameRoom items any
// growth of the lists.
ScenePass::ScenePass(const RenderContent& content, GlPrograms& progs, MeshCache& meshes, ShownClock& shown,
                     RenderStats& stats)
    : content(content), progs(progs), meshes(meshes), shown(shown), stats(stats) {
  opaque.reserve(kFrameRoom);
  transparent.reserve(kFrameRoom);
}

ScenePass::~ScenePass() {
  // Only fillOnce makes the quad, so there may be nothing to release.
  if (floorQuad.vao) MeshCache::release(floorQuad);
}

// The order is fixed: clear, sort the visuals into two lists, draw the solid ones, the sky, then
// the see-through ones. The sky needs the depth of the solid things to stay behind them, and
// see-through things need the sky already there to blend over. The caller binds the framebuffer.
void ScenePass::drawCamera(World& world, const std::vector<Visual*>& visuals, const Camera& cam, int w, int h,
                           const SceneLook& look, bool over, glm::vec4 dim) {
  const bool toScreen = cam.targetTexture.empty();
  // Bit n stands for layer n. Without an enabled CameraLayers, a screen camera sees layer 0 alone
  // and a texture camera sees every layer but 0, so models posed for a render texture stay out of
  // the main view.
  const std::uint32_t mask = [&] {
    if (auto* l = cam.gameObject().get<CameraLayers>(); l && l->enabled()) return l->mask;
    return toScreen ? 1u : ~1u;
  }();
  const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
  // A near plane at zero would ruin the perspective depth, so it is kept above it; the far plane
  // in turn stays at least 1 beyond the near one.
  const float nearP = std::max(cam.nearClipPlane, 0.01f);
  // Past the end of the fog nothing shows but fog, so the screen cameras stop there.
  const float farP =
      std::max(toScreen ? std::min(cam.farClipPlane, look.fogEnd * 1.05f) : cam.farClipPlane, nearP + 1);
  const glm::mat4 view = viewMatrix(cam);
  const float fov = cam.verticalFov(aspect);
  const glm::mat4 proj = projection(fov, aspect, nearP, farP);
  const glm::mat4 vp = proj * view;
  const float tanY = std::tan(glm::radians(fov) * 0.5f), tanX = tanY * aspect;
  // The side planes lean by the half angle, so a sphere's radius counts for more when measured
  // straight along x or y. The secant is that factor: 1.414 for a half angle of 45 degrees.
  const float secX = std::sqrt(1 + tanX * tanX), secY = std::sqrt(1 + tanY * tanY);

  glViewport(0, 0, w, h);
  // glClear leaves the depth buffer alone while depth writes are off, so this must come before the
  // clear.
  glDepthMask(GL_TRUE);
  // An opaque background on a screen camera only asks for the sky; its own colour is not used, and
  // the fog colour is cleared instead.
  const bool sky = toScreen && cam.backgroundColor.a >= 0.999f;
  const Color bg = sky ? look.fog : cam.backgroundColor;
  // The clear passes through no shader, so the dimming is mixed in here by hand. Black at alpha
  // 0.5 halves the colour.
  const glm::vec3 shownBg = glm::mix(glm::vec3(bg.r, bg.g, bg.b), glm::vec3(dim), dim.a);
  glClearColor(shownBg.r, shownBg.g, shownBg.b, bg.a);
  // The first camera clears the colour even when its background is see-through, or the previous
  // frame would remain.
  glClear(over && bg.a < 0.999f ? GL_DEPTH_BUFFER_BIT : (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));

  opaque.clear();
  transparent.clear();
  const double now = world.time().realtimeSinceStartup;
  for (Visual* v : visuals) {
    // Layers above 31 share the last bit, since shifting by 32 or more is undefined.
    if (!((mask >> std::min(v->layer, 31)) & 1u)) continue;
    // The items keep this mesh's address until they are drawn, so the cache's entries must stay
    // put while later visuals are looked up.
    const GpuMesh& m = meshes.mesh(*v);
    if (m.count == 0) continue;
    // A baked mesh was already built at its size; scaling it as well would apply the size twice.
    const bool bake = content.bakesSize && content.bakesSize(v->kind);
    const glm::mat4 model = worldMatrix(v->gameObject()) * stateMotion(content, v->gameObject()) *
                            trs(v->offset, v->rotation, bake ? Vec3::one() : v->size);
    // Cull by the bounding sphere in camera space.
    const glm::vec4 c = view * model[3];
    // The longest axis is taken so that the sphere still encloses an unevenly scaled mesh: scales
    // of 1, 3 and 1 give 3. The sphere is centred on the model's origin, so the radius must be
    // measured from there.
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const float r = m.radius * scale;
    // Depth grows ahead of the camera. With both half angles at 45 degrees, a sphere of radius 1
    // at depth 10 is dropped once |x| passes 10 + 1.41.
    if (c.z + r < nearP || c.z - r > farP || std::fabs(c.x) > c.z * tanX + r * secX ||
        std::fabs(c.y) > c.z * tanY + r * secY) {
      ++stats.culled;
      continue;
    }
    const bool see = m.transparent || v->color.a < 0.999f;
    // Only animated meshes that passed the cull ask the shown clock; still ones draw at time 0.
    const float t = m.animation == MeshData::Animation::None ? 0.0f : shown.shownFor(*v, now);
    (see ? transparent : opaque).push_back({v, &m, model, c.z, t});
  }
  // Solid things near to far, so that the depth test spares the pixels behind them; see-through
  // things far to near, so that they blend in order.
  std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
  // Sorting is by each model's origin, not by triangle, and items at equal depth come in no set
  // order.
  std::sort(transparent.begin(), transparent.end(),
            [](const Item& a, const Item& b) { return a.depth > b.depth; });

  const glm::vec3 sd = glm::normalize(g(look.sunDirection));
  const float fogSpan = std::max(look.fogEnd - look.fogStart, 0.001f);
  // Fog is passed as a scale and an offset on depth: from 20 to 70 that is 0.02 and -0.4, so depth
  // 45 gives 0.5. Texture cameras pass zeros and get no fog. The four view elements are the matrix
  // row that yields a world point's depth.
  progs.setMeshView({vp,
                     sd,
                     {look.sun.r, look.sun.g, look.sun.b},
                     {look.ambient.r, look.ambient.g, look.ambient.b},
                     {look.fog.r, look.fog.g, look.fog.b},
                     toScreen ? glm::vec2(1.0f / fogSpan, -look.fogStart / fogSpan) : glm::vec2(0, 0),
                     {view[0][2], view[1][2], view[2][2], view[3][2]},
                     dim});
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Meshes are wound counter-clockwise about their outward normals; through this view (x to the
  // right, y up, depth ahead) that shows clockwise on the screen.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);

  auto draw = [&](const Item& it) {
    const bool material = !it.visual->materials.empty();
    // Uniforms belong to the program chosen here, so they are set again for each item.
    const MeshUniforms& mu = progs.useMesh(it.mesh->animation, material);
    // The inverse transpose keeps normals square to their surfaces under uneven scale, as when
    // Flatten squashes a figure.
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(it.model));
    glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(it.model));
    glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    const Color p = it.visual->color;
    glUniform4f(mu.paint, p.r, p.g, p.b, p.a);
    if (material) {
      // Only the first material counts.
      const Material& mat = it.visual->materials.front();
      glUniform4f(mu.tint, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      glUniform2f(mu.uv, mat.mainTextureOffset.x, mat.mainTextureOffset.y);
    }
    glUniform1f(mu.time, it.time);
    glUniform1f(mu.span, std::max(it.visual->size.y, 1.0f));
    const bool glow = it.mesh->animation == MeshData::Animation::Flicker ||
                      it.mesh->animation == MeshData::Animation::Burst ||
                      it.mesh->animation == MeshData::Animation::Fall;
    glUniform1i(mu.lit, glow ? 0 : 1);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawn;
    stats.triangles += it.mesh->count / 3;
  };
  glDisable(GL_BLEND);
  for (const Item& it : opaque) draw(it);
  if (sky) {
    // The sky at the far plane, only where nothing solid was drawn (its grid is wound the
    // other way round from the meshes).
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    progs.use(progs.skyProg);
    const glm::mat4 inv = glm::inverse(vp);
    glUniformMatrix4fv(progs.su.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    // Below the horizon the cleared fog colour shows; the gradient is drawn above it only.
    glUniform2f(progs.su.rows, horizonNdc(cam, vp, farP), 1.0f);
    glUniform3f(progs.su.top, look.skyTop.r, look.skyTop.g, look.skyTop.b);
    glUniform3f(progs.su.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
    glUniform3f(progs.su.fog, look.fog.r, look.fog.g, look.fog.b);
    glUniform3f(progs.su.sunDir, sd.x, sd.y, sd.z);
    glUniform3f(progs.su.sun, look.sun.r, look.sun.g, look.sun.b);
    glUniform4f(progs.su.dim, dim.r, dim.g, dim.b, dim.a);
    glBindVertexArray(progs.emptyVao);
    // Two triangles for each cell of the grid. The VAO holds no vertices, but core GL will not
    // draw without one bound.
    glDrawArrays(GL_TRIANGLES, 0, kSkyGrid * kSkyGrid * 6);
    glEnable(GL_CULL_FACE);
  }
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up in a render texture: 0.5 over 0.5 gives
  // 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // See-through things are still hidden by solid ones, but write no depth, so they cannot cut
  // holes in each other.
  glDepthMask(GL_FALSE);
  for (const Item& it : transparent) {
    // Paper pieces tumble and show both sides; closed shapes show their front only.
    if (it.mesh->animation == MeshData::Animation::Fall) glDisable(GL_CULL_FACE);
    draw(it);
    glEnable(GL_CULL_FACE);
  }
  glDepthMask(GL_TRUE);
  // drawFlatSky sets no culling itself, and its grid is wound the other way from the meshes, so
  // culling has to be left off here.
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  ++stats.cameras;
}

void ScenePass::fillOnce(int w, int h, GLuint fbo) {
  if (!floorQuad.vao) {
    MeshData quad;
    // With identity matrices these corners are already the screen's own, at a depth in front of
    // the cleared far value, so the quad passes the depth test at every pixel.
    const Vec3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Color colours[4] = {
        {0.2f, 0.3f, 0.4f, 1}, {0.5f, 0.3f, 0.2f, 1}, {0.3f, 0.6f, 0.3f, 1}, {0.6f, 0.6f, 0.7f, 1}};
    for (int i = 0; i < 4; ++i) quad.vertices.push_back({corners[i], Vec3::up(), colours[i], 0, {}, 0});
    quad.indices = {0, 1, 2, 0, 2, 3};
    MeshCache::upload(floorQuad, quad);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  progs.setMeshView({glm::mat4(1.0f), {0, -1, 0}, {}, {}, {}, {0, 0}, {0, 0, 1, 0}});
  const MeshUniforms& mu = progs.useMesh(MeshData::Animation::None, false);
  const glm::mat4 model(1.0f);
  const glm::mat3 nm(1.0f);
  glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
  glUniform4f(mu.paint, 1, 1, 1, 1);
  glUniform1f(mu.time, 0);
  glUniform1f(mu.span, 1);
  glUniform1i(mu.lit, 0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The quad is wound counter-clockwise on the screen, which the clockwise front face set by
  // drawCamera would cull.
  glDisable(GL_CULL_FACE);
  progs.blend(false);
  glBindVertexArray(floorQuad.vao);
  glDrawElements(GL_TRIANGLES, floorQuad.count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  glDisable(GL_DEPTH_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ScenePass::drawFlatSky(int w, int h, const SceneLook& look, glm::vec4 dim) {
  // It covers every pixel and is opaque, so nothing is cleared under it; models in the interface
  // clear the depth they use.
  glViewport(0, 0, w, h);
  // With the depth test off GL writes no depth either, so the buffer keeps whatever it held.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  progs.use(progs.skyProg);
  // A flat gradient: a camera looking level.
  const glm::mat4 vp = projection(60, static_cast<float>(w) / static_cast<float>(std::max(h, 1)), 0.3f, 100);
  const glm::mat4 inv = glm::inverse(vp);
  glUniformMatrix4fv(progs.su.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
  // The full range of rows, since there is no camera whose horizon could limit the gradient.
  glUniform2f(progs.su.rows, -1.0f, 1.0f);
  glUniform3f(progs.su.top, look.skyTop.r, look.skyTop.g, look.skyTop.b);
  glUniform3f(progs.su.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
  glUniform3f(progs.su.fog, look.skyTop.r * 0.6f, look.skyTop.g * 0.6f, look.skyTop.b * 0.6f);
  glUniform3f(progs.su.sunDir, 0, 0, -1);
  glUniform3f(progs.su.sun, 0, 0, 0);
  glUniform4f(progs.su.dim, dim.r, dim.g, dim.b, dim.a);
  glBindVertexArray(progs.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, kSkyGrid * kSkyGrid * 6);
}

}  // namespace brak::glr
