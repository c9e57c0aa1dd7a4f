// Render targets.
#include "backends/sdl/gl_render_target.h"

namespace brak::glr {

// Manages an offscreen picture: a colour texture that can be sampled later and a depth
// renderbuffer, joined in one framebuffer. make() is cheap to call repeatedly, since it rebuilds
// only when the size changes, going through release() first and clear() last. Rebuilding and
// clearing leave framebuffer 0 bound, so bind the target again before drawing into it.
void Target::release() {
  if (depth) glDeleteRenderbuffers(1, &depth);
  if (color) glDeleteTextures(1, &color);
  if (fbo) glDeleteFramebuffers(1, &fbo);
  *this = Target{};
}

bool Target::make(int w, int h) {
  if (fbo && w == width && h == height) return true;
  release();
  width = w;
  height = h;
  glGenTextures(1, &color);
  // This replaces the texture bound on the active unit, and it stays bound afterwards.
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (ok) clear();  // new storage holds whatever the driver left there
  return ok;
}

void Target::clear() const {
  if (!fbo) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  // glClear obeys the depth mask and the scissor box, so either left over from an earlier pass
  // would keep old depth or pixels.
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace brak::glr
