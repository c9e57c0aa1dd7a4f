// The GL renderer: the wiring of its resources (programs, meshes, render textures, labels, the
// shown clock) and its passes (the scene's cameras, then the widgets) into a frame.
//
// Sections: the renderer's parts, the frame, the renderer.
#include "backends/sdl/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/gl_mesh_cache.h"
#include "backends/sdl/gl_programs.h"
#include "backends/sdl/gl_render_target.h"
#include "backends/sdl/gl_scene_lists.h"
#include "backends/sdl/gl_scene_pass.h"
#include "backends/sdl/gl_screenshot.h"
#include "backends/sdl/gl_shown_clock.h"
#include "backends/sdl/gl_ui_pass.h"
#include "backends/sdl/gl_warm_up.h"
#include "backends/sdl/text_cache.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/quality.h"
#include "platform/world.h"

namespace brak {

// ---- the renderer's parts ---------------------------------------------------------------------

struct GlRenderer::Impl {
  RenderContent content;
  bool ok = false;
  glr::GlPrograms programs;
  glr::MeshCache meshes{content};
  glr::RenderTextures textures;
  glr::Target offscreen;
  glr::Target scaledScene;  // the screen cameras' picture when the scene scale is below 1
  float sceneScale = 1;
  TextCache text;
  RenderStats stats;
  glr::ShownClock shown{glr::kFrameRoom};
  glr::SceneLists lists{meshes, textures};
  glr::ScenePass scene{content, programs, meshes, shown, stats};
  glr::UiPass ui{content, programs, meshes, textures, shown, text, stats};
  glr::WarmUp warmUp{programs, meshes, stats};

  ~Impl() {
    for (auto& [n, t] : textures) t.release();
    offscreen.release();
    scaledScene.release();
  }

  // `warm`: the frame is one of a stream (a window's, a benchmark's), whose new scenes are warmed
  // up (see gl_warm_up.h); a screenshot's picture is drawn alone, and gains nothing by it.
  void frame(World& world, int w, int h, GLuint fbo, bool warm);
};

// ---- the frame --------------------------------------------------------------------------------

void GlRenderer::Impl::frame(World& world, int w, int h, GLuint fbo, bool warm) {
  stats = {};
  programs.boundProg = 0;  // another user of the context may have changed it
  shown.frameNo = world.time().frameCount + 1;
  lists.gather(world);
  if (warm) warmUp.sceneSeen(world, fbo);
  SceneLook look = content.lookFor ? content.lookFor(world.sceneName()) : SceneLook{};
  world.forEachObject([&](GameObject& o) {
    if (auto* e = o.get<Environment>(); e && e->isActiveAndEnabled()) look = e->look;
  });
  const QualitySettings::Look quality = QualitySettings::look(QualitySettings::level());
  look.fogStart *= quality.fogReach;
  look.fogEnd *= quality.fogReach;
  ui.shadowsOn = quality.shadows;

  // A dimmed screen is folded into what is drawn under it (UiPass::findDimmer).
  const glm::vec4 dim = ui.findDimmer(lists.canvases, w, h);
  // The screen cameras draw at the scene scale into a buffer of their own, which is then stretched
  // over the frame; the interface keeps every pixel.
  const bool scaled = sceneScale < 1;
  const int sw = scaled ? std::max(16, static_cast<int>(std::lround(static_cast<float>(w) * sceneScale))) : w;
  const int sh = scaled ? std::max(16, static_cast<int>(std::lround(static_cast<float>(h) * sceneScale))) : h;
  const GLuint sceneFbo = scaled && scaledScene.make(sw, sh) ? scaledScene.fbo : fbo;
  const int cw = sceneFbo == fbo ? w : sw, ch = sceneFbo == fbo ? h : sh;
  bool screenDrawn = false;
  for (Camera* cam : lists.cameras) {
    if (cam->targetTexture.empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
      scene.drawCamera(world, lists.visuals, *cam, cw, ch, look, screenDrawn, dim);
      screenDrawn = true;
    } else {
      glr::Target& t = textures[cam->targetTexture];
      const int tw = std::clamp(cam->targetWidth > 0 ? cam->targetWidth : w, 16, 4096);
      const int th = std::clamp(cam->targetHeight > 0 ? cam->targetHeight : h, 16, 4096);
      if (!t.make(tw, th)) continue;
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      scene.drawCamera(world, lists.visuals, *cam, tw, th, look);
    }
  }
  if (screenDrawn && sceneFbo != fbo) {
    // Drawn rather than blitted: llvmpipe stretches a blit more slowly than it draws one
    // textured quad without depth or blending (about 13 ms against 5 to 9 ms at 1920x1080).
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    programs.blend(false);
    programs.use(programs.stretchProg);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scaledScene.color);
    glBindVertexArray(programs.emptyVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (!screenDrawn) scene.drawFlatSky(w, h, look, dim);
  ui.drawWidgets(world, lists.canvases, w, h);
  text.endFrame();
  shown.forgetUnseen();
}

// ---- the renderer -----------------------------------------------------------------------------

GlRenderer::GlRenderer(RenderContent content) : impl_(std::make_unique<Impl>()) {
  impl_->content = std::move(content);
  impl_->ok = impl_->programs.build();
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::ok() const { return impl_->ok; }
const RenderStats& GlRenderer::stats() const { return impl_->stats; }

void GlRenderer::setSceneScale(float scale) { impl_->sceneScale = std::clamp(scale, 0.5f, 1.0f); }
float GlRenderer::sceneScale() const { return impl_->sceneScale; }

void GlRenderer::render(World& world, int w, int h, unsigned fbo) {
  if (!impl_->ok || w <= 0 || h <= 0) return;
  impl_->frame(world, w, h, fbo, true);
}

void GlRenderer::observe(World& world) {
  if (impl_->ok) impl_->shown.observe(world, impl_->meshes);
}

void GlRenderer::renderOffscreen(World& world, int w, int h) {
  if (!impl_->ok || w <= 0 || h <= 0 || !impl_->offscreen.make(w, h)) return;
  impl_->frame(world, w, h, impl_->offscreen.fbo, true);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::fillOffscreen(int w, int h) {
  if (!impl_->ok || w <= 0 || h <= 0 || !impl_->offscreen.make(w, h)) return;
  impl_->scene.fillOnce(w, h, impl_->offscreen.fbo);
}

void GlRenderer::clearOffscreen(int w, int h) {
  if (!impl_->ok || w <= 0 || h <= 0 || !impl_->offscreen.make(w, h)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->offscreen.fbo);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::renderToImage(World& world, int w, int h, std::vector<std::uint8_t>& rgba) {
  if (!impl_->ok || w <= 0 || h <= 0) return false;
  if (!impl_->offscreen.make(w, h)) {
    logLine("render: the offscreen buffer could not be made");
    return false;
  }
  impl_->frame(world, w, h, impl_->offscreen.fbo, false);
  return readOffscreen(w, h, rgba);
}

bool GlRenderer::readOffscreen(int w, int h, std::vector<std::uint8_t>& rgba) {
  return impl_->ok && glr::readPicture(impl_->offscreen, w, h, rgba);
}

}  // namespace brak
