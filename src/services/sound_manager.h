// The persistent sound manager: the one audio controller of the game. It owns four outputs (the
// music, the car engine, one-shot button and pickup sounds, and crash/exhaust effects) and keeps
// the player's mute setting under "Mute" and the two volumes, "MusicVolume" (the music output) and
// "EffectsVolume" (the other three), each the gain of its group of outputs. Every other screen
// plays sound only through it.
// A persistent singleton: a later copy destroys itself (and its outputs) at once.
#pragma once

#include <vector>

#include "core/types.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/singleton.h"

namespace brak {

class SoundManager : public BehaviourOf<SoundManager> {
 public:
  static inline Ref<SoundManager> instance;

  // Editor values: the four outputs (children of the manager's object) and the clips.
  AudioOutput* crashSound = nullptr;    // crash sound, exhaust pops and goose cackles
  AudioOutput* carSound = nullptr;      // music: level and menu music, volume 0.1
  AudioOutput* buttonSource = nullptr;  // one-shots of buttons, coins, pickups, other effects
  AudioOutput* carEngine = nullptr;     // the engine; its pitch follows the car's speed
  const AudioClip* crashClip = nullptr;
  std::vector<const AudioClip*> carEngineClips;  // acceleration sound per EngineType (3)
  std::vector<const AudioClip*> carEngineLoop;   // top-speed loop per EngineType (3)
  const AudioClip* currentCarEngineLoop = nullptr;
  std::vector<const AudioClip*> exhaust;       // exhaust pops, one drawn per pop
  std::vector<const AudioClip*> gooseCackles;  // SkyRocks goose cackles, one drawn per cackle
  bool isLevelSound = false;                   // level music is playing (or paused)
  bool isMainMenuSound = false;                // main-menu music is playing
  bool isMute = false;                         // the player muted all sound
  int musicVolume = 100;                       // percent; the music output's group gain
  int effectsVolume = 100;                     // percent; the other outputs' group gain

  // The music output's volume, set whenever the manager is enabled.
  static constexpr float kMusicVolume = 0.1f;

  // One-shot on buttonSource; overlapping sounds allowed. A null clip plays nothing.
  void PlayButtonSound(const AudioClip* clip);
  // One random exhaust pop / goose cackle, once, on crashSound.
  void PlayExhaustSound();
  void PlayGooseCackle();
  // crashSound plays crashClip once.
  void PlayCrashSound();
  // Level music on carSound; isLevelSound = true.
  void PlayCarSound(const AudioClip* clip);
  // Menu music on carSound; for the MainMenu page also isLevelSound = false, isMainMenuSound = true.
  void MenuSound(const AudioClip* clip, Menus menu);
  // Stops the music; both music flags false.
  void StopCarSound();
  void PauseCarSound();
  void ResumeCarSound();
  void PauseEngineSound();
  void ResumeEngineSound();
  void StopEngineSound();
  // The engine output loops and plays.
  void CarAccelerateSound();
  // Picks the engine clips of L4, L6 or V8; any other value leaves the previous clips.
  void SetEngineType(EngineType engineType);
  // Engine pitch from the remaining speed gap (speeds and acceleration per physics step), kept
  // within the range that the output accepts: a closed gap or a zero frame time gives the top
  // of the range, never infinity or NaN.
  void SetAccelerationPitch(float maxSpeed, float carSpeed, float acceleration, float increase);
  // The engine output switches to the current car's top-speed loop and plays.
  void AccelerationLoop();
  // Flips the mute state of each output and of the saved setting.
  void Mute();
  // Sets a group's volume in percent (clamped to 0 to 100) at once; `keep` also saves it. The
  // mute switch stays as it is: a muted game stays silent at any volume.
  void SetMusicVolume(int percent, bool keep);
  void SetEffectsVolume(int percent, bool keep);
  bool IsMute() const { return isMute; }
  bool IsLevelSound() const { return isLevelSound; }
  bool IsMainMenuSound() const { return isMainMenuSound; }

  // The pitch formula alone, without the output: length in seconds of the engine clip, frame
  // time in scaled seconds. Always finite and within [Audio::kMinPitch, Audio::kMaxPitch]: a
  // closed speed gap or a zero frame time gives the top, and a NaN argument keeps `previous`.
  static float EnginePitch(float clipLength, float deltaTime, float maxSpeed, float carSpeed,
                           float acceleration, float increase, float previous);

  void OnCreate() override;
  void OnEnable() override;
  void OnRemap(const RefMap& map) override;

 private:
  void applyVolumes();
  const AudioClip* draw(const std::vector<const AudioClip*>& clips, const char* field);
};

}  // namespace brak
