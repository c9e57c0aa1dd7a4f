// The interface's shapes, drawn in pixels of the bound framebuffer: boxes (flat, rounded, round,
// textured, cracked, shadows), text fitted into its box, and the scissor that masks narrow.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include <glm/glm.hpp>

#include "backends/sdl/gl_programs.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/text_cache.h"
#include "platform/math.h"
#include "platform/widgets.h"

namespace brak::glr {

struct UiPainter {
  UiPainter(GlPrograms& progs, TextCache& text, RenderStats& stats)
      : progs(progs), text(text), stats(stats) {}

  // One draw of the interface program `mode` over the rectangle x, y, w, h (pixels) or, when
  // `part` is not empty (x1 > x0), over that part of it only.
  void uiDraw(int mode, float x, float y, float w, float h, Color c, float radius, float fill, int vw, int vh,
              GLuint tex, glm::vec4 uv, glm::vec4 part = {0, 0, 0, 0});
  // As uiDraw, over `count` parts of it (at most four) in one draw; empty ones are left out.
  void uiDrawParts(int mode, float x, float y, float w, float h, Color c, float radius, float fill, int vw,
                   int vh, GLuint tex, glm::vec4 uv, const glm::vec4* parts, int count);
  // A flat colour over x0..x1, y0..y1 (pixels), blended only where it is see-through.
  void uiPlain(float x0, float y0, float x1, float y1, Color c, int vw, int vh);
  // The flat inside of a rounded box in pixels (x0, y0, x1, y1), which is drawn plain; false when
  // the box is too small to have one.
  static bool roundedInside(float x, float y, float w, float h, float rad, glm::vec4& inside);
  // A box of `r` (virtual pixels, `scale` pixels each) in program `mode`. `insideColour`: the
  // colour of a rounded box's flat inside when it differs from `c` (a box over a backdrop, see
  // UiPass::drawTree).
  void uiRect(const Rect& r, Color c, int mode, float radius, float fill, float scale, int vw, int vh,
              GLuint tex = 0, glm::vec4 uv = {0, 0, 1, 1}, const Color* insideColour = nullptr);
  // Draws `s` inside `r`: shrunk toward `minFontSize` and wrapped where it would not fit.
  void drawText(const std::string& s, const std::string& font, int fontSize, Color color, Label::Align align,
                const Rect& r, float scale, int vw, int vh, int minFontSize = 0);

  // A see-through colour that is laid over the screen after the shapes being drawn (rgb and alpha, 0
  // for none): each colour is drawn as it shows under it, so that it is not blended over every
  // pixel. Blending c over d and then the dim over both gives the dim folded into c drawn over d
  // folded likewise, for any alpha of c.
  glm::vec4 dim{};
  Color dimmed(Color c) const {
    const float k = 1 - dim.a;
    return {c.r * k + dim.r * dim.a, c.g * k + dim.g * dim.a, c.b * k + dim.b * dim.a, c.a};
  }

  // The scissor of the widget pass in pixels (x0, y0, x1, y1 from the bottom left); x1 < x0 for
  // none.
  glm::ivec4 clip{0, 0, -1, -1};
  void setClip(glm::ivec4 c);
  // Narrows the scissor to `r` (virtual pixels), within the one already set.
  void clipTo(const Rect& r, float scale);

  GlPrograms& progs;
  TextCache& text;
  RenderStats& stats;

 private:
  const TextTexture& fitted(const std::string& font, int px, int floorPx, const std::string& s, int boxW,
                            int boxH);
};

}  // namespace brak::glr
