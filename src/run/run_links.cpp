/*
 * Passes the run's requests on to services that live longer than a scene. Each service is looked
 * up afresh at every call, so no pointer is kept here that could go stale, and a sound or ad
 * request simply does nothing when its service is absent. The level change goes ahead even without
 * a fader, and the probe reports through references because it runs across frames.
 */
#include "run/run_links.h"

#include "platform/web.h"
#include "platform/world.h"
#include "services/ads_manager_info.h"
#include "services/scene_fader.h"
#include "services/sound_manager.h"

namespace brak::runlink {

namespace {
SoundManager* sound() { return SoundManager::instance.get(); }
}  // namespace

void PlayButtonSound(const AudioClip* clip) {
  if (auto* s = sound()) s->PlayButtonSound(clip);
}
void PlayCarSound(const AudioClip* clip) {
  if (auto* s = sound()) s->PlayCarSound(clip);
}
void CarAccelerateSound() {
  if (auto* s = sound()) s->CarAccelerateSound();
}
void PauseCarSound() {
  if (auto* s = sound()) s->PauseCarSound();
}
void ResumeCarSound() {
  if (auto* s = sound()) s->ResumeCarSound();
}
void PauseEngineSound() {
  if (auto* s = sound()) s->PauseEngineSound();
}
void ResumeEngineSound() {
  if (auto* s = sound()) s->ResumeEngineSound();
}
void StopEngineSound() {
  if (auto* s = sound()) s->StopEngineSound();
}
void PlayCrashSound() {
  if (auto* s = sound()) s->PlayCrashSound();
}
void PlayExhaustSound() {
  if (auto* s = sound()) s->PlayExhaustSound();
}
void PlayGooseCackle() {
  if (auto* s = sound()) s->PlayGooseCackle();
}

void ToggleMute() {
  if (auto* s = sound()) s->Mute();
}
bool IsMute() {
  const auto* s = sound();
  return s && s->IsMute();
}

void FadeIntoLevel(World& world, std::string_view fadePanel, std::string_view levelName, bool lentCar) {
  // The scene-change table holds the fade times.
  if (auto* fader = SceneFader::instance.get()) fader->SetUpAnimator(fadePanel);
  // Asked for outside the fader check, so the level still changes when there is no fader; lentCar
  // only picks which kind of change is requested.
  ChangeScene(world, lentCar ? SceneChange::LevelTempCarAccepted : SceneChange::LevelRestart, levelName);
}

void AddInsertScreenAds(std::string_view name) {
  if (auto* bridge = AdsManagerInfo::Instance.get()) bridge->AddInsertScreenAds({}, std::string(name));
}

void PlayAdsVideo(OwnedAction onWatched) {
  if (auto* bridge = AdsManagerInfo::Instance.get()) bridge->PlayAdsVideo(std::move(onWatched));
}

// Both references are written after the sequence has been suspended, so the caller's variables
// must outlive it. The result is settled before done turns true, so a caller that polls done reads
// the final value.
Sequence ProbeInternet(World& world, bool& result, bool& done) {
  result = false;
  done = false;
  Web* web = world.service<Web>();
  if (!web) {
    done = true;
    co_return;
  }
  WebCallRef call = web->probe();
  // Waits here rather than through WaitForWeb: this sequence is itself nested, and the sequence
  // runner cannot adopt a second level of nesting that suspends on its first run.
  while (call && !call->done) co_await Wait::NextFrame();
  // A null call skips the wait above and counts as a failed probe.
  result = call && call->reply.ok;
  done = true;
}

}  // namespace brak::runlink
