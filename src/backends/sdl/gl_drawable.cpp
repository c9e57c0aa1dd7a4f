// Compiled alone (no unity batch): the GLX header brings Xlib's macros (None, Bool, Status...),
// which the game's names must not meet.
#include "backends/sdl/gl_drawable.h"

#include <epoxy/glx.h>

namespace brak {

bool currentGlxDrawableSize(int& w, int& h) {
  if (!glXGetCurrentContext()) return false;
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!display || !drawable) return false;
  unsigned width = 0, height = 0;
  glXQueryDrawable(display, drawable, GLX_WIDTH, &width);
  glXQueryDrawable(display, drawable, GLX_HEIGHT, &height);
  if (width == 0 || height == 0) return false;
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

}  // namespace brak
