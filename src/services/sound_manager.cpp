// The sound manager: persistent singleton, mute setting, the four outputs and the engine pitch.
#include "services/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/settings.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/world.h"

namespace brak {

namespace {
// The four outputs, for what acts on all of them (mute).
template <class F>
void forOutputs(SoundManager& m, F f) {
  // Outputs may be unset, hence the null test. One missing from this list would be passed over
  // both when the stored mute is applied and when Mute flips it.
  for (AudioOutput* o : {m.crashSound, m.carSound, m.buttonSource, m.carEngine})
    if (o) f(*o);
}
}  // namespace

// ---- creation -------------------------------------------------------------------------------

void SoundManager::OnCreate() {
  // A refused copy leaves here, before it reads settings or touches an output.
  if (!claimPersistentInstance(instance, this)) return;
  Store& store = world().store();
  // An absent mute switch is written as off; absent volumes read as full and are not written.
  isMute = loadSetting(store, Setting::Mute) == 1;
  if (isMute) forOutputs(*this, [](AudioOutput& o) { o.setMute(true); });
  musicVolume = loadSetting(store, Setting::MusicVolume);
  effectsVolume = loadSetting(store, Setting::EffectsVolume);
  applyVolumes();
}

// The music setting governs carSound alone; the other three outputs share the effects setting.
// Callers update the fields first, as the gains are computed from them.
void SoundManager::applyVolumes() {
  if (carSound) carSound->setGroupGain(volumeGain(musicVolume));
  for (AudioOutput* o : {crashSound, buttonSource, carEngine})
    if (o) o->setGroupGain(volumeGain(effectsVolume));
}

// Out-of-range values are clamped before use, so -5 becomes 0. With keep false the new volume is
// applied but not stored.
void SoundManager::SetMusicVolume(int percent, bool keep) {
  musicVolume = std::clamp(percent, 0, kFullVolume);
  applyVolumes();
  if (keep) storeSetting(world().store(), Setting::MusicVolume, musicVolume);
}

void SoundManager::SetEffectsVolume(int percent, bool keep) {
  effectsVolume = std::clamp(percent, 0, kFullVolume);
  applyVolumes();
  if (keep) storeSetting(world().store(), Setting::EffectsVolume, effectsVolume);
}

void SoundManager::OnEnable() {
  if (carSound) carSound->setVolume(kMusicVolume);
}

void SoundManager::OnRemap(const RefMap& map) {
  map(crashSound);
  map(carSound);
  map(buttonSource);
  map(carEngine);
}

// ---- one-shots and effects ------------------------------------------------------------------

const AudioClip* SoundManager::draw(const std::vector<const AudioClip*>& clips, const char* field) {
  if (clips.empty()) {
    logLine(std::string("SoundManager: no clips in ") + field);
    return nullptr;
  }
  // The index relies on range leaving out its upper bound: three clips ask for range(0, 3) and
  // must get 0, 1 or 2.
  return clips[static_cast<std::size_t>(world().random().range(0, static_cast<int>(clips.size())))];
}

void SoundManager::PlayButtonSound(const AudioClip* clip) {
  if (buttonSource) buttonSource->PlayOneShot(clip);
}

void SoundManager::PlayExhaustSound() {
  // Drawn before the output is tested, so an empty list is logged either way and PlayOneShot may
  // be handed null.
  const AudioClip* clip = draw(exhaust, "exhaust");
  if (crashSound) crashSound->PlayOneShot(clip);
}

void SoundManager::PlayGooseCackle() {
  const AudioClip* clip = draw(gooseCackles, "gooseCackles");
  if (crashSound) crashSound->PlayOneShot(clip);
}

void SoundManager::PlayCrashSound() {
  if (!crashSound) return;
  // Unlike the one-shots on this output, a crash replaces the output's own clip and turns looping
  // off before it plays.
  crashSound->setClip(crashClip);
  crashSound->setLoop(false);
  crashSound->Play();
}

// ---- music ----------------------------------------------------------------------------------

void SoundManager::PlayCarSound(const AudioClip* clip) {
  if (carSound) {
    carSound->setClip(clip);
    carSound->Play();
  }
  isLevelSound = true;
}

void SoundManager::MenuSound(const AudioClip* clip, Menus menu) {
  if (carSound) {
    carSound->setClip(clip);
    carSound->Play();
  }
  if (menu == Menus::MainMenu) {
    isLevelSound = false;
    isMainMenuSound = true;
  }
}

void SoundManager::StopCarSound() {
  isLevelSound = false;
  isMainMenuSound = false;
  if (carSound) carSound->Stop();
}

void SoundManager::PauseCarSound() {
  if (carSound) carSound->Pause();
}

void SoundManager::ResumeCarSound() {
  if (carSound) carSound->UnPause();
}

// ---- engine ---------------------------------------------------------------------------------

void SoundManager::PauseEngineSound() {
  if (carEngine) carEngine->Pause();
}

void SoundManager::ResumeEngineSound() {
  if (carEngine) carEngine->UnPause();
}

void SoundManager::StopEngineSound() {
  if (carEngine) carEngine->Stop();
}

void SoundManager::CarAccelerateSound() {
  if (!carEngine) return;
  carEngine->setLoop(true);
  carEngine->Play();
}

void SoundManager::SetEngineType(EngineType engineType) {
  const int i = static_cast<int>(engineType);
  // A type outside 0 to 2 changes nothing, whereas one in range with no entry in a list yields
  // null, which replaces the previous clip.
  if (i < 0 || i > 2) return;
  const auto at = [i](const std::vector<const AudioClip*>& v) {
    return static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : nullptr;
  };
  if (carEngine) carEngine->setClip(at(carEngineClips));
  // Only remembered here; AccelerationLoop puts it on the output later, so the type has to be set
  // first.
  currentCarEngineLoop = at(carEngineLoop);
}

float SoundManager::EnginePitch(float clipLength, float deltaTime, float maxSpeed, float carSpeed,
                                float acceleration, float increase, float previous) {
  // Used when no pitch can be computed: the previous one brought into range, or 1 if that is NaN
  // or infinite.
  const float fallback =
      std::isfinite(previous) ? std::clamp(previous, Audio::kMinPitch, Audio::kMaxPitch) : 1.0f;
  for (float v : {clipLength, deltaTime, maxSpeed, carSpeed, acceleration, increase})
    if (std::isnan(v)) return fallback;
  const double gap = static_cast<double>(maxSpeed) - carSpeed;
  // A closed (or overshot) speed gap or a frame with no time is the formula's limit: the top
  // of the range, where the pitch would grow without bound.
  if (!(gap > 0) || !(deltaTime > 0)) return Audio::kMaxPitch;
  // With a gap of 60, acceleration 5 and a 0.02 s frame this is 60 / 6 / 5 * 0.02 = 0.04, so a
  // clip of length 2 gives 50 plus increase before clamping; half the gap doubles the 50. Zero
  // acceleration makes the denominator infinite and leaves just increase.
  const double denominator = gap / 6.0 / acceleration * deltaTime;
  const double pitch = clipLength / denominator + increase;
  // Inputs that are not NaN can still produce one: infinite acceleration with a clip length of 0
  // ends in 0 / 0, and std::clamp would let it through.
  if (std::isnan(pitch)) return fallback;
  return static_cast<float>(
      std::clamp(pitch, static_cast<double>(Audio::kMinPitch), static_cast<double>(Audio::kMaxPitch)));
}

void SoundManager::SetAccelerationPitch(float maxSpeed, float carSpeed, float acceleration, float increase) {
  if (!carEngine) return;
  const float length = carEngine->clip() ? carEngine->clip()->length : 0.0f;
  carEngine->setPitch(EnginePitch(length, world().time().deltaTime, maxSpeed, carSpeed, acceleration,
                                  increase, carEngine->pitch()));
}

void SoundManager::AccelerationLoop() {
  if (!carEngine) return;
  carEngine->setClip(currentCarEngineLoop);
  carEngine->Play();
}

// ---- mute -----------------------------------------------------------------------------------

void SoundManager::Mute() {
  // Each output flips its own state rather than copying isMute, so the two agree only if they did
  // before; OnCreate arranges that by applying the stored mute.
  forOutputs(*this, [](AudioOutput& o) { o.setMute(!o.mute()); });
  isMute = !isMute;
  storeSetting(world().store(), Setting::Mute, isMute ? 1 : 0);
}

}  // namespace brak
