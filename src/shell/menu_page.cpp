/*
 * Gives a page its way back, by button or Escape, with Back and forward changes both passing
 * through Go.
 */
#include "shell/menu_page.h"

#include "platform/input.h"
#include "platform/world.h"
#include "run/sound_manager.h"

namespace brak {

void MenuPage::OnCreate() {
  world().setTimeScale(1);
  if (backButton) backButton->onClick.subscribe([this] { Back(); });
}

void MenuPage::OnFrame() {
  if (world().input().getKeyDown(Key::Escape)) Back();
}

void MenuPage::Back() {
  if (SoundManager* sound = SoundManager::instance.get(); sound && backSound)
    sound->PlayButtonSound(backSound);
  Go(backChange);
}

void MenuPage::Go(SceneChange change) {
  if (leaving_) return;
  // Keeps ChangeScene's result, so a change that returns false leaves the page free to try again.
  leaving_ = ChangeScene(world(), change, {}, loadingPanel);
}

}  // namespace brak
