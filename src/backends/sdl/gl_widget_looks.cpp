// How the widget pass dresses what it draws as shapes.
#include "backends/sdl/gl_widget_looks.h"

#include <algorithm>
#include <cmath>

#include "backends/sdl/gl_programs.h"
#include "platform/animator.h"

namespace brak::glr {

SpriteLook spriteLook(const RenderContent& content, const std::string& sprite) {
  return content.spriteLook ? content.spriteLook(sprite) : SpriteLook{};
}

int spriteMode(SpriteLook::Shape shape) {
  switch (shape) {
    case SpriteLook::Shape::Round:
      return kUiCircle;
    case SpriteLook::Shape::Cracked:
      return kUiCrack;
    case SpriteLook::Shape::Rounded:
      break;
  }
  return kUiRounded;
}

WidgetPose widgetPose(const RenderContent& content, const GameObject& o) {
  WidgetPose w;
  const Animator* a = o.get<Animator>();
  // Returning early leaves moved false, as Kind::None below does, so a widget without a motion
  // keeps the neutral pose: no offset, scale 1, alpha 1.
  if (!a || !a->isActiveAndEnabled() || a->currentState().empty() || !content.stateMotion) return w;
  const WidgetMotion m = content.stateMotion(a->currentState()).widget;
  const float u = std::clamp(a->normalizedTime(), 0.0f, 1.0f);
  // Fast at first and slowing to a stop: u = 0.5 already gives 0.75.
  const float ease = 1 - (1 - u) * (1 - u);
  switch (m.kind) {
    case WidgetMotion::Kind::None:
      return w;
    case WidgetMotion::Kind::PopUp:
      w.offset = {0, m.travel * ease};
      // The swell takes the first third of the state: at u = 1/6 the scale peaks at 1 + swell, and
      // from u = 1/3 it rests at 1.
      w.scale = 1 + m.swell * std::sin(std::min(u * 3, 1.0f) * 3.14159265f);
      // Opaque for three quarters, then a linear fade: u = 0.9 gives 0.4 and u = 1 gives 0.
      w.alpha = u < 0.75f ? 1 : (1 - u) / 0.25f;
      break;
    case WidgetMotion::Kind::DropIn:
      w.offset = {0, m.travel * (1 - ease)};
      w.alpha = u;
      w.scale = (1 - m.swell) + m.swell * ease;
      break;
    case WidgetMotion::Kind::RiseAway:
      w.offset = {0, m.travel * ease};
      w.alpha = 1 - u;
      break;
  }
  w.moved = true;
  return w;
}

}  // namespace brak::glr
