// The size of the GL drawable current on this thread, as the window system has it. SDL keeps its
// own idea of a window's size; without a window manager it takes a full-screen request as done
// and reports the display's size while the X window keeps the size it had.
#pragma once

namespace brak {

// Fills w and h (pixels) from the current GLX drawable; false when the current context is not a
// GLX one (EGL, Wayland, offscreen) or the drawable says nothing.
bool currentGlxDrawableSize(int& w, int& h);

}  // namespace brak
