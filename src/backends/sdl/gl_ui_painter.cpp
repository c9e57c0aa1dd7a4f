// The interface's shapes.
#include "backends/sdl/gl_ui_painter.h"

#include <algorithm>
#include <cmath>

namespace brak::glr {

void UiPainter::uiDraw(int mode, float x, float y, float w, float h, Color c, float radius, float fill,
                       int vw, int vh, GLuint tex, glm::vec4 uv, glm::vec4 part) {
  uiDrawParts(mode, x, y, w, h, c, radius, fill, vw, vh, tex, uv, &part, 1);
}

void UiPainter::uiDrawParts(int mode, float x, float y, float w, float h, Color c, float radius, float fill,
                            int vw, int vh, GLuint tex, glm::vec4 uv, const glm::vec4* parts, int count) {
  glm::vec4 kept[4];
  int n = 0;
  for (int i = 0; i < count && n < 4; ++i)
    if (!(parts[i].z > parts[i].x && parts[i].w <= parts[i].y)) kept[n++] = parts[i];
  if (n == 0) return;
  if (dim.a > 0) c = dimmed(c);
  progs.useUi(mode);
  progs.blend(true);
  const UiUniforms& u = progs.uiu[mode];
  glUniform4f(u.rect, x, y, w, h);
  glUniform4fv(u.part, n, &kept[0].x);
  glUniform2f(u.viewport, static_cast<float>(vw), static_cast<float>(vh));
  glUniform4f(u.uv, uv.x, uv.y, uv.z, uv.w);
  glUniform4f(u.color, c.r, c.g, c.b, c.a);
  glUniform2f(u.size, w, h);
  glUniform1f(u.radius, radius);
  glUniform1f(u.fill, fill);
  if (tex) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
  }
  glDrawArrays(GL_TRIANGLES, 0, 6 * n);
}

void UiPainter::uiPlain(float x0, float y0, float x1, float y1, Color c, int vw, int vh) {
  if (x1 <= x0 || y1 <= y0) return;
  if (dim.a > 0) c = dimmed(c);
  progs.useUi(kUiPlain);
  progs.blend(c.a < 1.0f);
  const UiUniforms& u = progs.uiu[kUiPlain];
  glUniform4f(u.rect, x0, y0, x1 - x0, y1 - y0);
  glUniform4f(u.part, x0, y0, x1, y1);
  glUniform2f(u.viewport, static_cast<float>(vw), static_cast<float>(vh));
  glUniform4f(u.color, c.r, c.g, c.b, c.a);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

bool UiPainter::roundedInside(float x, float y, float w, float h, float rad, glm::vec4& inside) {
  inside = {std::ceil(x), std::ceil(y + rad), std::floor(x + w), std::floor(y + h - rad)};
  return inside.x < inside.z && inside.y < inside.w;
}

void UiPainter::uiRect(const Rect& r, Color c, int mode, float radius, float fill, float scale, int vw,
                       int vh, GLuint tex, glm::vec4 uv, const Color* insideColour) {
  const float x = r.x * scale, y = r.y * scale, w = r.w * scale, h = r.h * scale;
  // Nothing of it on the screen (the carousel's panels further along the strip): no draw.
  if (w <= 0 || h <= 0 || x + w <= 0 || y + h <= 0 || x >= static_cast<float>(vw) ||
      y >= static_cast<float>(vh))
    return;
  ++stats.widgets;
  const float rad = std::min({radius * scale, w * 0.5f, h * 0.5f});
  if (mode == kUiSolid && fill >= 1) {
    uiPlain(x, y, x + w, y + h, c, vw, vh);
    return;
  }
  if (mode == kUiRounded && fill >= 1) {
    // Inside a box every pixel whose centre lies half a pixel or more within its edges and
    // outside its corners' squares has the flat colour: that part is drawn plain, and only the
    // band of the corners and the edges goes through the shape's program. The parts meet on
    // pixel edges, so that no pixel is drawn twice or left out.
    const float x1 = x + w, y1 = y + h;
    glm::vec4 in;  // pixel edges inside the box
    if (roundedInside(x, y, w, h, rad, in)) {
      const float ix0 = in.x, ya = in.y, ix1 = in.z, yb = in.w;
      // The four bands in one draw, in the order they were drawn apart.
      const glm::vec4 none{0, 0, 1, 1};
      glm::vec4 bands[4] = {{x, y, x1, ya}, {x, yb, x1, y1}};
      int n = 2;
      if (ix0 > x) bands[n++] = {x, ya, ix0, yb};
      if (ix1 < x1) bands[n++] = {ix1, ya, x1, yb};
      uiDrawParts(mode, x, y, w, h, c, rad, fill, vw, vh, 0, none, bands, n);
      uiPlain(ix0, ya, ix1, yb, insideColour ? *insideColour : c, vw, vh);
      return;
    }
  }
  uiDraw(mode, x, y, w, h, c, rad, fill, vw, vh, tex, uv);
}

const TextTexture& UiPainter::fitted(const std::string& font, int px, int floorPx, const std::string& s,
                                     int boxW, int boxH) {
  const TextFit& laid = text.fit(font, px, floorPx, s, boxW, boxH);
  return text.get(font, laid.pixelSize, laid.lines, 0);
}

void UiPainter::drawText(const std::string& s, const std::string& font, int fontSize, Color color,
                         Label::Align align, const Rect& r, float scale, int vw, int vh, int minFontSize) {
  const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
  const int floorPx =
      minFontSize > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(minFontSize) * scale)))
                      : px;
  const int boxW = std::max(1, static_cast<int>(r.w * scale));
  const int boxH = std::max(1, static_cast<int>(r.h * scale));
  const TextTexture& t =
      r.w > 0 && r.h > 0 ? fitted(font, px, floorPx, s, boxW, boxH) : text.get(font, px, s, 0);
  if (!t.texture) return;
  const float tw = static_cast<float>(t.width) / scale, th = static_cast<float>(t.height) / scale;
  float x = r.x + (r.w - tw) * 0.5f;
  if (align == Label::Align::Left) x = r.x;
  if (align == Label::Align::Right) x = r.x + r.w - tw;
  const float y = r.y + (r.h - th) * 0.5f;
  // A soft shadow keeps light text readable over a bright sky.
  const float off = std::max(1.5f, static_cast<float>(fontSize) * 0.05f);
  Color sh{0, 0, 0, color.a * 0.45f * (color.r + color.g + color.b > 1.5f ? 1.0f : 0.0f)};
  if (sh.a > 0) uiRect({x + off, y - off, tw, th}, sh, 3, 0, 1, scale, vw, vh, t.texture, {0, 1, 1, 0});
  uiRect({x, y, tw, th}, color, 3, 0, 1, scale, vw, vh, t.texture, {0, 1, 1, 0});
}

void UiPainter::setClip(glm::ivec4 c) {
  clip = c;
  if (c.z < c.x) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  glScissor(c.x, c.y, std::max(c.z - c.x, 0), std::max(c.w - c.y, 0));
}

void UiPainter::clipTo(const Rect& r, float scale) {
  glm::ivec4 c{static_cast<int>(std::floor(r.x * scale)), static_cast<int>(std::floor(r.y * scale)),
               static_cast<int>(std::ceil((r.x + r.w) * scale)),
               static_cast<int>(std::ceil((r.y + r.h) * scale))};
  if (clip.z >= clip.x)
    c = {std::max(c.x, clip.x), std::max(c.y, clip.y), std::min(c.z, clip.z), std::min(c.w, clip.w)};
  // An empty intersection still clips: to nothing, not to everything.
  c.z = std::max(c.z, c.x);
  c.w = std::max(c.w, c.y);
  setClip(c);
}

}  // namespace brak::glr
