// How the widget pass dresses what it draws as shapes: a sprite by the words of its name (round
// or rounded, and an icon glyph), and the motion that an animator's state gives a widget.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/object.h"

namespace brak::glr {

// Sprites are drawn as shapes, with an icon glyph where the name says which.
struct SpriteLook {
  int mode = 1;  // 1 rounded, 2 circle
  const char* glyph = nullptr;
};
SpriteLook spriteLook(const std::string& sprite);

// What an animator's state moves on a widget and everything under it.
struct WidgetMotion {
  Vec2 offset{};  // virtual pixels
  float scale = 1;
  float alpha = 1;
  bool moved = false;
};
WidgetMotion widgetMotion(const GameObject& o);

}  // namespace brak::glr
