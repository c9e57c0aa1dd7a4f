/*
 * Each handler looks the sound manager up anew and returns when there is none, so an ad event that
 * comes without one changes nothing.
 */
#include "services/admob_controller.h"

#include "platform/singleton.h"
#include "services/sound_manager.h"

namespace brak {

void AdmobController::OnCreate() { claimPersistentInstance(instance, this); }

void AdmobController::HandleOnAdOpened() {
  SoundManager* sound = SoundManager::instance.get();
  if (!sound) return;
  sound->PauseCarSound();
  sound->PauseEngineSound();
}

void AdmobController::HandleOnAdClosed() {
  SoundManager* sound = SoundManager::instance.get();
  if (!sound) return;
  sound->ResumeCarSound();
  sound->ResumeEngineSound();
}

}  // namespace brak
