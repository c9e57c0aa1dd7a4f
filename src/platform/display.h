// The window the game is shown in, where there is one: full screen or not. The app provides the
// service (World::provide) while a window is open; headless runs and replays have none, and game
// code then keeps the setting in the save alone.
#pragma once

namespace brak {

class Display {
 public:
  virtual ~Display() = default;
  virtual bool fullscreen() const = 0;
  // Applies at once. False, with one log line, when the window system refused: the window stays
  // as it was.
  virtual bool setFullscreen(bool on) = 0;
};

}  // namespace brak
