// Render targets: a colour texture with a depth buffer behind a framebuffer, which a camera
// draws into (a render texture, shown by raw images) or a frame is drawn into offscreen.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <string>

namespace brak::glr {

struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  void release();
  // Storage of w x h pixels, made again only when the size changes; false when the driver
  // refuses the framebuffer.
  bool make(int w, int h);
  // Transparent and at the far depth: a texture that no camera drew into shows nothing.
  void clear() const;
};

// The render textures by name (a camera's targetTexture, a raw image's texture).
using RenderTextures = std::map<std::string, Target>;

}  // namespace brak::glr
