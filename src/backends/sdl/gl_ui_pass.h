// The widget pass: every canvas's widget tree in sorting order, over the scene (images, raw
// images of render textures, labels, models and their shadows inside the interface, with the
// motions of animated widgets and the scissor of masks), then the keyboard focus over all.
#pragma once

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "backends/sdl/gl_mesh_cache.h"
#include "backends/sdl/gl_programs.h"
#include "backends/sdl/gl_render_target.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/gl_shown_clock.h"
#include "backends/sdl/gl_ui_painter.h"
#include "backends/sdl/gl_widget_looks.h"
#include "backends/sdl/text_cache.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak::glr {

class UiPass : UiPainter {
 public:
  UiPass(const RenderContent& content, GlPrograms& progs, MeshCache& meshes, RenderTextures& textures,
         ShownClock& shown, TextCache& text, RenderStats& stats);

  // Draws the canvases (sorting order, root) into the bound framebuffer of w x h pixels.
  void drawWidgets(World& world, const std::vector<std::pair<int, GameObject*>>& canvases, int w, int h);

  // Finds the first see-through flat colour over the whole screen in drawing order (a dimmed
  // screen behind a dialog), for this frame: the scene and the widgets drawn before it fold its
  // colour in (ScenePass::drawCamera's `dim`), and it is not drawn itself, which spares blending
  // every pixel of the screen once more. Returns its rgb and alpha; 0 when there is none, or when
  // a render texture's picture, whose colours only the GPU knows, is drawn before it.
  glm::vec4 findDimmer(const std::vector<std::pair<int, GameObject*>>& canvases, int w, int h);

  bool shadowsOn = true;  // the graphics quality's, for this frame

 private:
  static float groupAlpha(const GameObject& o);
  // The motion of the animated widget above the one being drawn, if any.
  WidgetPose motion;
  Vec2 motionPivot{};
  Rect moved(Rect r) const;
  // The alpha that a widget is drawn with: its groups' and the motion's above it.
  float widgetAlpha(const GameObject& o) const;

  // How an image is drawn: its rectangle (virtual pixels, moved), tinted colour, program, corner
  // radius and fill; mode -1 when it draws nothing.
  struct BoxLook {
    Rect r{};
    Color c{};
    int mode = -1;
    float radius = 0, fill = 1;
    SpriteLook sprite{};
  };
  BoxLook boxLook(const GameObject& o, float alpha) const;

  // A see-through backdrop (a dimmed screen) whose first child is a rounded box drawn over it
  // (a panel): the backdrop leaves out the box's flat inside, and that inside is drawn once in
  // the colour that the two blended give, so that its pixels are blended once instead of twice.
  struct Backdrop {
    const GameObject* backdrop = nullptr;
    const GameObject* box = nullptr;
    glm::vec4 hole{};  // pixels: x0, y0, x1, y1
    Color inside{};
  } backdrop;
  void findBackdrop(const GameObject& o, float scale, int vw, int vh);

  // The dimmer of this frame (findDimmer) and its colour.
  const GameObject* dimmer = nullptr;
  glm::vec4 dimColour{};
  enum class Scan { On, Found, GiveUp };
  Scan scanDimmer(const GameObject& o, float scale, int vw, int vh, bool masked);
  bool coversScreen(const GameObject& o, float scale, int vw, int vh);

  void drawWidget(GameObject& o, float scale, int vw, int vh);
  void drawTree(GameObject& o, float scale, int vw, int vh);

  // The interface frame of an object inside a widget: pixels of the virtual screen with the
  // nearest widget's centre as the origin of its children. Through it a model keeps the world's
  // conventions: +x on the screen's left, its nose (-z) toward the viewer when unturned.
  bool uiFrame(const GameObject& o, glm::mat4& out) const;
  void drawShadow(const GameObject& o, const ShadowProjector& sp, float scale, int vw, int vh);

  bool uiDepthCleared = false;
  bool uiModelView = false;  // the interface's models' view set in this frame
  double uiNow = 0;          // the frame's real seconds since start, for the interface's models

  // A 3D model inside an interface, in an orthographic view of the virtual screen, lit from
  // the upper left in front.
  void drawUiModel(const Visual& v);

  // The keyboard focus, over everything: a white band between two dark ones around the focused
  // button or slider, so that against any colour around it one of the bands stands out at 4.5:1
  // or more (no colour is within that of both white and black) and the white one against the
  // dark ones at 15:1.
  static constexpr float kFocusGap = 5;    // virtual pixels between the widget and the outline
  static constexpr float kFocusDark = 2;   // each dark band
  static constexpr float kFocusLight = 4;  // the white band
  void drawFocus(World& world, int vw, int vh, float scale);

  const RenderContent& content;
  MeshCache& meshes;
  RenderTextures& textures;
  ShownClock& shown;
};

}  // namespace brak::glr
