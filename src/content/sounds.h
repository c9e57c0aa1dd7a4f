// The game's sound clips, synthesised when the game starts: no sound file ships with it. Each
// clip is named after the field that holds it ("coinSound", "carEngineLoop"), which is also the
// name the trace gives it. Every clip is 16-bit mono at 22050 Hz (stored as floats on the 16-bit
// grid) and the same on every run: noise comes from seeded generators.
//
// Loops (engine sounds, music) end where they begin, so they repeat without a click.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "platform/audio.h"

namespace brak::content {

inline constexpr int kSoundRate = 22050;  // samples per second of every clip

struct SoundBank {
  // The run (GameManager and its parts).
  AudioClip pauseTapSound, highScoreSound, playerCameraHitSound, resultButtonSound;
  AudioClip coinSound, zombieHitSound, powerUpSound, turn360Sound, ballHitSound, gotItTutorialSound;
  std::array<AudioClip, kLevelCount> levelSounds;  // one music loop per level, by Levels value

  // The car.
  AudioClip turboBlow;

  // The sound manager.
  AudioClip crashClip;
  std::array<AudioClip, 3> carEngineClips;  // acceleration sweep per EngineType, looped
  std::array<AudioClip, 3> carEngineLoop;   // top-speed loop per EngineType
  std::array<AudioClip, 3> exhaust;         // exhaust pops
  std::array<AudioClip, 3> gooseCackles;

  // The garage.
  AudioClip groupsCarSound, backSound, playSound, nextCarSound, startSpinSound, startGameSound, newCarSound;

  // The menus and settings.
  AudioClip levelSound;  // the menu music loop
  AudioClip playButtonSound, carsButtonSound, rouletteButtonSound, facebookButtonSound, settingsButtonSound;
  AudioClip muteSound, creditsSound, likeUsSound, soundtrackSound, specialThanksSound;

  // Every clip, in declaration order.
  std::vector<const AudioClip*> all() const;
  // The clip of that name, or null.
  const AudioClip* named(std::string_view name) const;

  // Pointer lists in the form the SoundManager's and GameManager's fields take.
  std::vector<const AudioClip*> engineClips() const { return list(carEngineClips); }
  std::vector<const AudioClip*> engineLoops() const { return list(carEngineLoop); }
  std::vector<const AudioClip*> exhaustPops() const { return list(exhaust); }
  std::vector<const AudioClip*> cackles() const { return list(gooseCackles); }
  const AudioClip& levelMusic(Levels level) const { return levelSounds[static_cast<std::size_t>(level)]; }
  const AudioClip& engineClip(EngineType t) const { return carEngineClips[static_cast<std::size_t>(t)]; }
  const AudioClip& engineLoop(EngineType t) const { return carEngineLoop[static_cast<std::size_t>(t)]; }

 private:
  template <std::size_t N>
  static std::vector<const AudioClip*> list(const std::array<AudioClip, N>& a) {
    std::vector<const AudioClip*> v;
    v.reserve(N);
    for (const auto& c : a) v.push_back(&c);
    return v;
  }
};

// Whether the music table has a style for `level` (every `Levels` value has one).
bool levelHasMusic(Levels level);

// The clips, made on the first call (a few tens of milliseconds) and kept for the program's life.
const SoundBank& sounds();

// Whether sounds() synthesises the samples. A run without a sound device plays nothing and only
// needs every clip's name and length, which are known without synthesising: it asks for none.
// Takes effect when called before the first sounds().
void setSoundSamplesWanted(bool wanted);

// Where sounds() keeps the samples it synthesised, so that the next start reads them instead
// (a window's). Unset, nothing is kept. Takes effect when called before the first sounds().
void setSoundCacheDir(std::filesystem::path dir);

// Makes a fresh bank; without samples each clip has its name and length only. Tests use it; the
// game uses sounds().
SoundBank makeSounds(bool withSamples = true);

// The synthesiser's version: the cache file is named after it, so a change to how any clip is
// made must raise it.
inline constexpr std::uint32_t kSoundSynthVersion = 1;

enum class SoundCacheUse {
  Read,      // the clips came from the cache file
  Made,      // there was none: they were synthesised and written
  Replaced,  // the file was broken (one line logged): they were synthesised and written again
};

// A bank with samples, read from this version's cache file in `cacheDir` when it is there and
// whole, else synthesised and written there. A file that cannot be written is logged, and the
// clips are used all the same.
SoundBank makeSoundsCached(const std::filesystem::path& cacheDir, SoundCacheUse* use = nullptr);

// True for clips meant to repeat (engine sounds and music).
bool isLoopClip(const SoundBank& bank, const AudioClip& clip);

}  // namespace brak::content
