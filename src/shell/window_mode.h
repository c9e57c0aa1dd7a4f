// Full screen on or off: the settings screen's switch and the full-screen key (F11 unless
// rebound) both flip it, save it under "Fullscreen" and apply it to the window at once where there
// is one; a window opens as it was saved (unless --fullscreen or --windowed says otherwise for
// one session). Without a window the switch only saves.
#pragma once

#include "platform/behaviour.h"
#include "platform/object.h"

namespace brak {

class World;

// What the switch shows: the window's state where there is one, else the saved one.
bool fullscreenNow(World& world);
// Flips the state and applies it to the window, then saves what the window took; returns the new
// state (the old one when the window refused).
bool toggleFullscreen(World& world);

// The persistent listener for the full-screen key, in every scene (made by the boot scene).
class FullscreenKey : public BehaviourOf<FullscreenKey> {
 public:
  static inline Ref<FullscreenKey> instance;

  void OnCreate() override;
  void OnFrame() override;
};

}  // namespace brak
