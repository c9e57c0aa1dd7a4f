#include "shell/window_mode.h"

#include "core/keys.h"
#include "core/player_settings.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"

namespace brak {

bool fullscreenNow(World& world) {
  if (const Display* d = world.service<Display>()) return d->fullscreen();
  return savedFullscreen(world.store());
}

bool toggleFullscreen(World& world) {
  const bool on = !fullscreenNow(world);
  world.store().setInt(keys::kFullscreen, on ? 1 : 0);
  if (Display* d = world.service<Display>()) d->setFullscreen(on);
  return on;
}

void FullscreenKey::OnCreate() { claimPersistentInstance(instance, this); }

void FullscreenKey::OnFrame() {
  if (world().input().getKeyDown(Key::F11)) toggleFullscreen(world());
}

}  // namespace brak
