#include "shell/window_mode.h"

#include "core/settings.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"

namespace brak {

bool fullscreenNow(World& world) {
  if (const Display* d = world.service<Display>()) return d->fullscreen();
  return settingOn(world.store(), Setting::Fullscreen);
}

bool toggleFullscreen(World& world) {
  const bool on = !fullscreenNow(world);
  // What the window refused is not saved: the next start would open full screen against it.
  if (Display* d = world.service<Display>(); d && !d->setFullscreen(on)) return !on;
  storeSetting(world.store(), Setting::Fullscreen, on ? 1 : 0);
  return on;
}

void FullscreenKey::OnCreate() { claimPersistentInstance(instance, this); }

void FullscreenKey::OnFrame() {
  if (world().input().getKeyDown(Key::F11)) toggleFullscreen(world());
}

}  // namespace brak
