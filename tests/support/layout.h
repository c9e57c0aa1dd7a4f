// What the layout tests ask of laid-out widgets: whether two boxes overlap, whether a box lies on
// the screen, and which widget a scene names. Boxes are screen rectangles in virtual pixels; a
// pixel either way is let pass, as rounding gives it.
#pragma once

#include <string_view>

#include "platform/object.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak::test {

// Whether two boxes overlap by more than a pixel.
inline bool overlaps(Rect a, Rect b) {
  return a.x + a.w > b.x + 1 && b.x + b.w > a.x + 1 && a.y + a.h > b.y + 1 && b.y + b.h > a.y + 1;
}

// Whether the box lies on a screen of `screen` size, within a pixel.
inline bool inside(Rect r, Vec2 screen) {
  return r.x >= -1 && r.y >= -1 && r.x + r.w <= screen.x + 1 && r.y + r.h <= screen.y + 1;
}

// The widget of the first object named `name` that has one, shown or not; null when none has.
inline Widget* widgetNamed(World& world, std::string_view name) {
  Widget* found = nullptr;
  world.forEachObject([&](GameObject& o) {
    if (!found && o.name() == name) found = o.get<Widget>();
  });
  return found;
}

}  // namespace brak::test
