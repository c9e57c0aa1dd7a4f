// How the widget pass dresses what it draws as shapes: a sprite's look (a shape and an icon
// glyph) and the motion of an animator's state, both as the content's rows give them by name.
#pragma once

#include "backends/sdl/gl_renderer.h"
#include "platform/looks.h"
#include "platform/math.h"
#include "platform/object.h"

namespace brak::glr {

// The content's look of a sprite by its name; a rounded box when it gives none.
SpriteLook spriteLook(const RenderContent& content, const std::string& sprite);
// The interface program (UiMode) that draws a sprite's shape.
int spriteMode(SpriteLook::Shape shape);

// Where an animator's state puts a widget and everything under it, this frame.
struct WidgetPose {
  Vec2 offset{};  // virtual pixels
  float scale = 1;
  float alpha = 1;
  bool moved = false;
};
WidgetPose widgetPose(const RenderContent& content, const GameObject& o);

}  // namespace brak::glr
