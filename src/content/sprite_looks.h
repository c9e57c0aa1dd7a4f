// What the renderer draws for the names the scenes use: one row per sprite (its shape and icon
// glyph) and one per animator state (the motion it gives a 3D object or a widget). The renderer
// asks by name through RenderContent; a name with no row is drawn plain and still.
#pragma once

#include <string_view>

#include "platform/looks.h"

namespace brak::content {

// The row of `sprite`, or null when it has none.
const SpriteLook* findSpriteLook(std::string_view sprite);
// The look of `sprite`: its row's, else a rounded box with no glyph.
SpriteLook spriteLookFor(std::string_view sprite);
// The motion of an animator's state: its row's, else none.
StateMotion motionForState(std::string_view state);

}  // namespace brak::content
