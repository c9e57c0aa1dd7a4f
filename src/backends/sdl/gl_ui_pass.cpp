// The widget pass.
#include "backends/sdl/gl_ui_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "backends/sdl/gl_transforms.h"

namespace brak::glr {

UiPass::UiPass(const RenderContent& content, GlPrograms& progs, MeshCache& meshes, RenderTextures& textures,
               ShownClock& shown, TextCache& text, RenderStats& stats)
    : UiPainter(progs, text, stats), content(content), meshes(meshes), textures(textures), shown(shown) {}

// The alphas of the enabled groups on the object and its ancestors multiply: 0.5 within 0.5 gives
// 0.25, and no group at all gives 1.
float UiPass::groupAlpha(const GameObject& o) {
  float a = 1;
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* gr = p->get<WidgetGroup>(); gr && gr->isActiveAndEnabled()) a *= gr->alpha;
  return a;
}

// Scales about motionPivot, then shifts. With the pivot at x 100, scale 2 and no offset, a box
// from 90 to 110 becomes 80 to 120, its centre unmoved.
Rect UiPass::moved(Rect r) const {
  if (!motion.moved) return r;
  const float k = motion.scale;
  return {motionPivot.x + (r.x - motionPivot.x) * k + motion.offset.x,
          motionPivot.y + (r.y - motionPivot.y) * k + motion.offset.y, r.w * k, r.h * k};
}

float UiPass::widgetAlpha(const GameObject& o) const {
  return groupAlpha(o) * (motion.moved ? std::clamp(motion.alpha, 0.0f, 1.0f) : 1.0f);
}

// drawWidget, findBackdrop and coversScreen share this, so that the two that look ahead judge the
// very box that will be drawn. It depends on the motion set at the time of the call. A nearly
// invisible box returns with its colour set but no mode chosen, so callers test the mode.
UiPass::BoxLook UiPass::boxLook(const GameObject& o, float alpha) const {
  BoxLook b;
  const Image* img = o.get<Image>();
  if (!img || !img->enabled()) return b;
  b.r = moved(img->screenRect());
  b.c = img->color;
  if (auto* bt = o.get<Button>(); bt && bt->enabled()) {
    const Color k = !bt->isInteractable() ? bt->disabledColor
                    : bt->isPressed()     ? bt->pressedColor
                                          : bt->normalColor;
    b.c = {b.c.r * k.r, b.c.g * k.g, b.c.b * k.b, b.c.a * k.a};
  }
  b.c.a *= alpha;
  if (b.c.a <= 0.002f) return b;
  b.fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
  const Rect& r = b.r;
  if (img->sprite.empty()) {
    // Buttons and boxes get rounded corners; what spans the screen, thin bars and filled
    // timers stay square.
    const Vec2 screen = Canvas::screenSize();
    const bool button = o.get<Button>() != nullptr;
    const bool box =
        r.w < screen.x * 0.9f && r.h < screen.y * 0.9f && std::min(r.w, r.h) >= 24 && b.fill >= 1;
    // A 100 x 40 button gets a radius of 8. A plain 200 x 100 box would get 20 but stops at 14,
    // and one 20 high is under the limit of 24 and stays square.
    b.radius = button ? std::min(r.w, r.h) * 0.2f : box ? std::min(14.0f, std::min(r.w, r.h) * 0.2f) : 0;
    b.mode = b.radius > 0 ? kUiRounded : kUiSolid;
  } else {
    b.sprite = spriteLook(content, img->sprite);
    b.mode = spriteMode(b.sprite.shape);
    b.radius = std::min(r.w, r.h) * 0.22f;
  }
  return b;
}

// Looks for a flat square box with a rounded box as its first child. When both qualify, drawWidget
// leaves a hole in the outer one and the child fills that hole with the two colours already
// blended, so those pixels are drawn once instead of twice. Any early return leaves the pair
// empty, and both boxes are drawn in the usual way.
void UiPass::findBackdrop(const GameObject& o, float scale, int vw, int vh) {
  backdrop = {};
  // An image, a model or text of the widget's own would come between the two boxes, and a colour
  // blended in advance cannot account for it.
  if (o.childCount() == 0 || o.get<RawImage>() || o.get<Visual>()) return;
  if (const Label* l = o.get<Label>(); l && l->enabled() && !l->text.empty()) return;
  const BoxLook a = boxLook(o, widgetAlpha(o));
  if (a.mode != kUiSolid || a.fill < 1 || a.c.a <= 0.002f) return;
  // The box is what is drawn next: the first child, with no shadows of children before it.
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (const GameObject& c = o.childAt(i); c.activeSelf())
      if (const auto* sp = c.get<ShadowProjector>(); sp && sp->enabled()) return;
  const GameObject& child = o.childAt(0);
  // boxLook places the child under the motion set now. A child with a motion of its own will be
  // drawn under that one instead, and would miss the hole.
  if (!child.activeSelf() || widgetPose(content, child).moved) return;
  const BoxLook b = boxLook(child, widgetAlpha(child));
  if (b.mode != kUiRounded || b.fill < 1 || b.c.a <= 0.002f) return;
  const float x = b.r.x * scale, y = b.r.y * scale, w = b.r.w * scale, h = b.r.h * scale;
  // The same test as in uiRect, which draws nothing for such a box: the hole would then stay
  // unfilled.
  if (w <= 0 || h <= 0 || x + w <= 0 || y + h <= 0 || x >= static_cast<float>(vw) ||
      y >= static_cast<float>(vh))
    return;
  glm::vec4 in;
  // The radius is limited just as in uiRect, so that the hole and the flat inside drawn there fall
  // on the same pixel edges.
  if (!roundedInside(x, y, w, h, std::min({b.radius * scale, w * 0.5f, h * 0.5f}), in)) return;
  const float ax0 = a.r.x * scale, ay0 = a.r.y * scale;
  const float ax1 = ax0 + a.r.w * scale, ay1 = ay0 + a.r.h * scale;
  // The hole has to lie within the backdrop, or the child's inside would carry the backdrop's
  // colour where there is no backdrop.
  if (in.x < ax0 || in.y < ay0 || in.z > ax1 || in.w > ay1) return;
  // Blending A then B over d: b B + (1 - b) a A + (1 - b)(1 - a) d, which is one colour of
  // alpha 1 - (1 - a)(1 - b) blended over d.
  const float alpha = 1 - (1 - a.c.a) * (1 - b.c.a);
  // With both alphas at 0.5, alpha is 0.75 and k is 0.25, so the colour is two parts of the box to
  // one of the backdrop. Both alphas are above 0.002 here, so the division below is not by zero.
  const float k = (1 - b.c.a) * a.c.a;
  backdrop = {&o, &child, in,
              Color{(b.c.a * b.c.r + k * a.c.r) / alpha, (b.c.a * b.c.g + k * a.c.g) / alpha,
                    (b.c.a * b.c.b + k * a.c.b) / alpha, alpha}};
}

// True for a flat, see-through box over the whole framebuffer, and then dimColour holds its
// colour. drawTree skips drawWidget for the box chosen, so a widget with text does not qualify:
// its text would be lost.
bool UiPass::coversScreen(const GameObject& o, float scale, int vw, int vh) {
  if (o.get<Visual>()) return false;
  if (const Label* l = o.get<Label>(); l && l->enabled() && !l->text.empty()) return false;
  const float alpha = widgetAlpha(o);
  if (alpha <= 0.002f) return false;
  const BoxLook b = boxLook(o, alpha);
  if (b.mode != kUiSolid || b.fill < 1 || b.c.a <= 0.002f || b.c.a >= 1) return false;
  const float x0 = b.r.x * scale, y0 = b.r.y * scale, x1 = x0 + b.r.w * scale, y1 = y0 + b.r.h * scale;
  if (x0 > 0 || y0 > 0 || x1 < static_cast<float>(vw) || y1 < static_cast<float>(vh)) return false;
  dimColour = {b.c.r, b.c.g, b.c.b, b.c.a};
  return true;
}

// In drawTree's order, with its motions; under a mask nothing covers the whole screen.
UiPass::Scan UiPass::scanDimmer(const GameObject& o, float scale, int vw, int vh, bool masked) {
  // Scan::On lets the search go on, here past an inactive subtree that drawTree will skip too.
  if (!o.activeSelf()) return Scan::On;
  const WidgetPose outer = motion;
  const Vec2 outerPivot = motionPivot;
  // widgetAlpha and boxLook read the motion, so it has to be what drawTree will set at this
  // widget, and is put back before returning.
  if (const WidgetPose m = widgetPose(content, o); m.moved) {
    motion = m;
    const auto* w = o.get<Widget>();
    motionPivot = w ? w->screenRect().center() : Vec2{};
  }
  if (const auto* mask = o.get<RectMask>(); mask && mask->enabled() && o.get<Widget>()) masked = true;
  Scan s = Scan::On;
  // Folding changes the one colour handed to a draw, while a raw image takes its pixels from a
  // texture. One that is met before a dimmer therefore ends the search with none.
  if (const auto* raw = o.get<RawImage>(); raw && raw->enabled())
    s = Scan::GiveUp;
  else if (!masked && coversScreen(o, scale, vw, vh))
    s = Scan::Found;
  if (s == Scan::Found) dimmer = &o;
  // The first result other than On stops the loop and passes up through the callers. What comes
  // after a dimmer is drawn over it and has no bearing on the choice.
  for (std::size_t i = 0; i < o.childCount() && s == Scan::On; ++i)
    s = scanDimmer(o.childAt(i), scale, vw, vh, masked);
  motion = outer;
  motionPivot = outerPivot;
  return s;
}

// Has to run before drawWidgets, which starts with the dimColour left here, and with the same
// canvases and size, since drawTree recognises the dimmer by its address. An alpha of 0 in the
// result means that there is none.
glm::vec4 UiPass::findDimmer(const std::vector<std::pair<int, GameObject*>>& canvases, int w, int h) {
  dimmer = nullptr;
  dimColour = {};
  motion = {};
  // Framebuffer pixels to one virtual pixel, from the height alone: 1080 over 720 gives 1.5. The
  // floor of 1 keeps an empty screen size from dividing by zero.
  const float scale = static_cast<float>(h) / std::max(Canvas::screenSize().y, 1.0f);
  for (auto& [order, root] : canvases) {
    if (!root->activeInHierarchy()) continue;
    const Scan s = scanDimmer(*root, scale, w, h, false);
    if (s == Scan::On) continue;
    if (s == Scan::GiveUp) {
      dimmer = nullptr;
      dimColour = {};
    }
    break;
  }
  return dimColour;
}

// Draws the box with its glyph, then the raw image, then the text, each over the last. A widget
// that has faded out is left before any of its parts is looked at.
void UiPass::drawWidget(GameObject& o, float scale, int vw, int vh) {
  const float alpha = widgetAlpha(o);
  if (alpha <= 0.002f) return;
  // Serves the raw image, as boxLook has already tinted the box. The label below takes the alpha
  // but not the button's colours.
  auto tint = [&](Color c) {
    if (auto* b = o.get<Button>(); b && b->enabled()) {
      const Color k = !b->isInteractable() ? b->disabledColor
                      : b->isPressed()     ? b->pressedColor
                                           : b->normalColor;
      c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    c.a *= alpha;
    return c;
  };
  if (const BoxLook b = boxLook(o, alpha); b.mode >= 0) {
    const Rect& r = b.r;
    const Color& c = b.c;
    if (&o == backdrop.backdrop) {
      // The backdrop around the hole that its box fills: four strips that meet the hole's
      // pixel edges.
      const float x0 = r.x * scale, y0 = r.y * scale, x1 = x0 + r.w * scale, y1 = y0 + r.h * scale;
      const glm::vec4 hole = backdrop.hole;
      // Counted by hand, because uiPlain does not count widgets as uiRect does.
      ++stats.widgets;
      // The first two strips run the full width and the other two fill the rows between them, so
      // no pixel is blended twice. uiPlain drops a strip of no width or height, as when the hole
      // touches an edge.
      uiPlain(x0, y0, x1, hole.y, c, vw, vh);
      uiPlain(x0, hole.w, x1, y1, c, vw, vh);
      uiPlain(x0, hole.y, hole.x, hole.w, c, vw, vh);
      uiPlain(hole.z, hole.y, x1, hole.w, c, vw, vh);
    } else {
      uiRect(r, c, b.mode, b.radius, b.fill, scale, vw, vh, 0, {0, 0, 1, 1},
             &o == backdrop.box ? &backdrop.inside : nullptr);
      if (const char* glyph = b.sprite.glyph) {
        // The glyph contrasts with its box by weighted brightness: on white (1.0) it is dark, on
        // pure green (0.59) it is white.
        const float lum = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
        const Color gc = lum > 0.6f ? Color{0.1f, 0.1f, 0.12f, c.a} : Color{1, 1, 1, c.a};
        drawText(glyph, "DejaVuSans-Bold", static_cast<int>(std::min(r.w, r.h) * 0.55f), gc,
                 Label::Align::Center, r, scale, vw, vh);
      }
    }
  }
  if (auto* raw = o.get<RawImage>(); raw && raw->enabled()) {
    // A name with no texture, or one whose colour texture is 0, draws nothing.
    auto it = textures.find(raw->texture);
    if (it != textures.end() && it->second.color)
      uiRect(moved(raw->screenRect()), tint(raw->color), 4, 0, 1, scale, vw, vh, it->second.color);
  }
  if (auto* lab = o.get<Label>(); lab && lab->enabled() && !lab->text.empty()) {
    Color c = lab->color;
    c.a *= alpha;
    if (c.a > 0.002f)
      drawText(lab->text, lab->font,
               motion.moved ? static_cast<int>(static_cast<float>(lab->shownFontSize()) * motion.scale)
                            : lab->shownFontSize(),
               c, lab->align, moved(lab->screenRect()), scale, vw, vh,
               motion.moved ? static_cast<int>(static_cast<float>(lab->fontFloor()) * motion.scale)
                            : lab->fontFloor());
  }
}

// Draws a widget, then its model, its children's shadows and its children in order, so that later
// ones lie on top. The motion, its pivot and the scissor hold for the subtree and are put back at
// the end, so that the next sibling starts from its parent's.
void UiPass::drawTree(GameObject& o, float scale, int vw, int vh) {
  if (!o.activeSelf()) return;
  const WidgetPose outer = motion;
  const Vec2 outerPivot = motionPivot;
  if (const WidgetPose m = widgetPose(content, o); m.moved) {
    // Moves this widget and its subtree about its own centre (one animated level at a time).
    motion = m;
    const auto* w = o.get<Widget>();
    motionPivot = w ? w->screenRect().center() : Vec2{};
  }
  // A mask narrows the scissor to its rectangle for its whole subtree.
  const glm::ivec4 outerClip = clip;
  if (const auto* mask = o.get<RectMask>(); mask && mask->enabled())
    if (const auto* w = o.get<Widget>()) clipTo(w->screenRect(), scale);
  // A widget's own scale (a press animation) is in its screen rectangle already, about its pivot.
  if (&o == dimmer) {
    // Folded into everything drawn before it; what follows is drawn over it as it is.
    backdrop = {};
    dim = {};
    // The view sent for models carries the dim, so the next model has to send it again without
    // one.
    uiModelView = false;
  } else {
    // The box of a pair must not search for a pair of its own: that would clear the blended colour
    // it is about to be drawn with.
    if (&o != backdrop.box) findBackdrop(o, scale, vw, vh);
    drawWidget(o, scale, vw, vh);
  }
  // The pair is used up once its box is drawn.
  if (&o == backdrop.box) backdrop = {};
  if (const Visual* v = o.get<Visual>(); v && v->enabled() && v->kind != MeshId::None) drawUiModel(*v);
  // Shadows lie under the models beside them.
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (GameObject& c = o.childAt(i); c.activeSelf())
      if (const auto* sp = c.get<ShadowProjector>(); sp && sp->enabled() && shadowsOn)
        drawShadow(c, *sp, scale, vw, vh);
  for (std::size_t i = 0; i < o.childCount(); ++i) drawTree(o.childAt(i), scale, vw, vh);
  motion = outer;
  motionPivot = outerPivot;
  // A vector compare spares the GL calls in the common case of a subtree without a mask.
  if (clip != outerClip) setClip(outerClip);
}

// Climbs to the nearest object with a widget, the object itself included, gathering the local
// transforms below it, and places the result at that widget's centre. Without a widget it returns
// false and leaves out as it was.
bool UiPass::uiFrame(const GameObject& o, glm::mat4& out) const {
  glm::mat4 chain(1.0f);
  const GameObject* p = &o;
  for (; p && !p->get<Widget>(); p = p->parent()) {
    const Transform& t = p->transform();
    chain = trs(t.localPosition(), t.localRotation(), t.localScale()) * chain;
  }
  if (!p) return false;
  const Vec2 c = p->get<Widget>()->screenRect().center();
  // (x, y, z) to (right, up, into the screen): a half turn about y, as the main camera sees.
  const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, -1));
  // The flip turns (1, 2, 3) into (-1, 2, -3). It acts after the chain, so the objects' own
  // transforms stay in their usual axes.
  out = glm::translate(glm::mat4(1.0f), glm::vec3(c.x, c.y, 0)) * flip * chain;
  return true;
}

// Lies at the object's origin as uiFrame places it: an orthographicSize of 50 gives a shadow 100
// wide and 26 high. drawTree calls this from the parent, so the motion applied is the parent's.
void UiPass::drawShadow(const GameObject& o, const ShadowProjector& sp, float scale, int vw, int vh) {
  glm::mat4 m;
  if (!uiFrame(o, m)) return;
  const glm::vec4 at = m * glm::vec4(0, 0, 0, 1);
  const float w = 2 * sp.orthographicSize, h = w * 0.26f;
  const Rect r = moved(Rect{at.x - w / 2, at.y - h / 2, w, h});
  const float a = std::clamp(sp.strength, 0.0f, 1.0f) * groupAlpha(o);
  uiRect(r, Color{0, 0, 0, a}, 6, 0, 1, scale, vw, vh);
}

void UiPass::drawUiModel(const Visual& v) {
  glm::mat4 frame;
  if (!uiFrame(v.gameObject(), frame)) return;
  const GpuMesh& m = meshes.mesh(v);
  if (m.count == 0) return;
  const bool bake = content.bakesSize && content.bakesSize(v.kind);
  // Where bakesSize answers true the matrix leaves the size out, and the model is drawn at scale
  // 1.
  const glm::mat4 model = frame * trs(v.offset, v.rotation, bake ? Vec3::one() : v.size);
  const Vec2 screen = Canvas::screenSize();
  const glm::vec4 c = model[3];
  // The longest axis of the matrix scales the radius, so that the sphere still holds the model
  // when it is stretched unevenly: lengths 1, 3 and 2 turn a radius of 10 into 30.
  const float radius =
      m.radius * std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                           glm::length(glm::vec3(model[2]))});
  if (c.x + radius < 0 || c.x - radius > screen.x || c.y + radius < 0 || c.y - radius > screen.y) {
    ++stats.culled;
    return;
  }
  // Pixels of the virtual screen to clip space; depth spans 4000 pixels around the screen.
  const glm::mat4 proj = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -2000.0f, 2000.0f) *
                         glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
  progs.blend(true);  // a model fades with its widget group
  // The view is the same for the models of a frame and is sent with the first. It is sent afresh
  // after the dimmer, when dim has changed.
  if (!uiModelView) {
    progs.setMeshView({proj,
                       glm::normalize(glm::vec3(0.45f, -0.75f, 0.5f)),
                       {1, 0.97f, 0.9f},
                       {0.45f, 0.47f, 0.55f},
                       {0, 0, 0},
                       {0, 0},
                       {0, 0, 1, 0},
                       dim});
    uiModelView = true;
  }
  // Their materials are not shown in the interface.
  const MeshUniforms& mu = progs.useMesh(m.animation, false);
  // The inverse transpose keeps normals at right angles to their surfaces under an uneven scale.
  const glm::mat3 nm = glm::inverseTranspose(glm::mat3(model));
  glUniformMatrix4fv(mu.model, 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
  Color p = v.color;
  p.a *= groupAlpha(v.gameObject());
  glUniform4f(mu.paint, p.r, p.g, p.b, p.a);
  // Paper pieces fall in the interface as in a scene, from when they came into view, and glow
  // unlit; every other model stands still there.
  const bool falls = m.animation == MeshData::Animation::Fall;
  glUniform1f(mu.time, falls ? shown.shownFor(v, uiNow) : 0);
  glUniform1f(mu.span, std::max(v.size.y, 1.0f));
  glUniform1i(mu.lit, falls ? 0 : 1);
  // glClear obeys the depth mask, so writing has to be on before the clear below, not just for the
  // draw.
  glDepthMask(GL_TRUE);
  if (!uiDepthCleared) {
    // Models inside the interface have a depth buffer of their own, cleared once a frame and
    // only in frames that draw one, over the whole screen whatever mask the model is under.
    if (clip.z >= clip.x) glDisable(GL_SCISSOR_TEST);
    // glClear obeys the scissor too. Cleared under a mask, the rest of the screen would keep old
    // depths for models drawn later.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (clip.z >= clip.x) glEnable(GL_SCISSOR_TEST);
    uiDepthCleared = true;
  }
  glEnable(GL_DEPTH_TEST);
  // Depth grows into the screen, so nearer models win whatever their order, and on a tie the later
  // one does.
  glDepthFunc(GL_LEQUAL);
  // Paper pieces tumble and show both sides.
  if (falls)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glBindVertexArray(m.vao);
  glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
  ++stats.drawn;
  stats.triangles += m.count / 3;
  // Back to the state that drawWidgets set up for flat shapes. With the depth test left on, the
  // next box could be hidden by this model's depths.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(progs.emptyVao);
}

// Runs after the canvases, with the scissor and the dim off, so the rings lie over everything at
// full strength. Without a focus service, f is empty and nothing is drawn.
void UiPass::drawFocus(World& world, int vw, int vh, float scale) {
  Focus* focus = world.service<Focus>();
  const Focusable f = focus ? focus->shownOn() : Focusable{};
  if (!f) return;
  const Rect r = f.rect();
  if (r.w <= 0 || r.h <= 0) return;
  auto ring = [&](float grow, float width, Color c) {
    // Rounded to whole pixels for sharp edges. With r.x at 100, grow 4, width 2 and scale 1.5, x0
    // is 141 and t is 3. A thin ring at a small scale still gets one pixel.
    const float x0 = std::round((r.x - grow - width) * scale), y0 = std::round((r.y - grow - width) * scale);
    const float x1 = std::round((r.x + r.w + grow + width) * scale);
    const float y1 = std::round((r.y + r.h + grow + width) * scale);
    const float t = std::max(1.0f, std::round(width * scale));
    uiPlain(x0, y0, x1, y0 + t, c, vw, vh);
    uiPlain(x0, y1 - t, x1, y1, c, vw, vh);
    uiPlain(x0, y0 + t, x0 + t, y1 - t, c, vw, vh);
    uiPlain(x1 - t, y0 + t, x1, y1 - t, c, vw, vh);
  };
  const Color dark{0.05f, 0.05f, 0.08f, 1}, light{1, 1, 1, 1};
  // Each ring starts where the last one ended. Light between two dark ones stands out over bright
  // and dark pictures alike.
  ring(kFocusGap, kFocusDark, dark);
  ring(kFocusGap + kFocusDark, kFocusLight, light);
  ring(kFocusGap + kFocusDark + kFocusLight, kFocusDark, dark);
}

// Sets the GL state that the shapes rely on and resets what is kept for one frame, then draws the
// canvases in the order given, so that later ones cover earlier ones.
void UiPass::drawWidgets(World& world, const std::vector<std::pair<int, GameObject*>>& canvases, int w,
                         int h) {
  const Vec2 screen = Canvas::screenSize();
  const float scale = static_cast<float>(h) / std::max(screen.y, 1.0f);
  glViewport(0, 0, w, h);
  uiDepthCleared = false;
  uiModelView = false;
  uiNow = world.time().realtimeSinceStartup;
  dim = dimColour;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Keeps the record in progs in step with the glEnable above.
  progs.blending = true;
  // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 leaves 0.75, where the colour
  // factors would leave 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The shapes' draws take their rectangles from uniforms, but a core profile still needs a vertex
  // array object bound.
  glBindVertexArray(progs.emptyVao);
  // With x1 below x0 the scissor is off, and the first mask met takes its own rectangle instead of
  // narrowing an old one.
  setClip({0, 0, -1, -1});
  for (auto& [order, root] : canvases) {
    if (!root->activeInHierarchy()) continue;
    drawTree(*root, scale, w, h);
  }
  setClip({0, 0, -1, -1});
  // Clears the dim also when no dimmer was reached, so that the focus rings keep their own
  // colours.
  dim = {};
  drawFocus(world, w, h, scale);
  glBindVertexArray(0);
}

}  // namespace brak::glr
