// The makers of the game's clips, one file per kind (engines, one-shot effects and interface
// sounds, music), that the bank in sounds.cpp calls. Content-internal: only the sound files
// include it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "content/sound_synth.h"
#include "core/types.h"

namespace brak::content::clips {

using synth::Buffer;
using synth::Wave;

// ---- engines (sound_engines.cpp) ------------------------------------------------------------

// One engine family. The firing pulses excite an exhaust resonance (the body of the sound) and a
// higher rasp; uneven pulse strengths between cylinders give each family its character.
struct EngineVoice {
  int cylinders;
  std::array<int, 8> bank;  // which exhaust bank each firing in order feeds (0 or 1)
  float bodyHz[2];          // exhaust resonance per bank
  float raspHz;             // rasp resonance at top revs
  float pulseTau;           // seconds a firing pulse lasts
  float drive;              // saturation
  float jitter;             // pulse strength variation between firings
  float raspMix;
  float loRpm, hiRpm, loopRpm;
  float sweepSeconds;  // the acceleration sweep: its length sets the engine pitch at run start
  std::uint64_t seed;
};

extern const EngineVoice kL4, kL6, kV8;

// The acceleration sweep, replayed once per gear, and the top-speed loop of `seconds`.
Buffer engineSweep(const EngineVoice& e);
Buffer engineLoop(const EngineVoice& e, double seconds);

// ---- effects and interface sounds (sound_effects.cpp) ---------------------------------------

// The pops' and the honks' lengths in seconds by variant, known without making them.
Buffer turboBlowSound();
float exhaustPopSeconds(int variant);
Buffer exhaustPop(int variant);
Buffer crashSound();
Buffer coinSoundClip();
Buffer powerUpClip();
Buffer zombieHitClip();
Buffer turn360Clip();
Buffer ballHitClip();
float gooseCackleSeconds(int variant);
Buffer gooseCackle(int variant);
Buffer cameraHitClip();
Buffer clickClip(float hz, float seconds, std::uint64_t seed);
Buffer notesClip(float seconds, const std::vector<float>& notes, float step, float noteSeconds, Wave w,
                 float decay, float peak);
Buffer bellClip(float seconds, float note, float peak);
Buffer startSpinClip();

// ---- music (sound_music.cpp) ----------------------------------------------------------------

using Scale = std::array<int, 7>;

// Drum patterns over one bar of 16 steps: kick, snare, hat ('x' hit, 'o' soft hit).
struct Drums {
  const char* kick;
  const char* snare;
  const char* hat;
};

struct MusicStyle {
  std::optional<Levels> level;  // whose loop it is: a level's, or the menus' (none)
  int bpm;
  int root;  // MIDI note of the bass root
  Scale scale;
  std::array<int, 4> chords;  // scale degree of each bar's chord
  Wave lead, bass;
  Drums drums;
  const char* bassLine;  // 16 steps: 'x' root, 'o' octave, '5' fifth, '.' rest
  bool pad, arp, pentatonic;
  float density;  // chance of a melody note on a strong step
  std::uint64_t seed;
};

// The style of a level, or the menus' for none; null for a level the table lacks.
const MusicStyle* musicOf(std::optional<Levels> level);

constexpr int kBars = 4;
constexpr int kStepsPerBar = 16;

// Samples per sixteenth-note step at the style's tempo.
int stepSamples(const MusicStyle& s);
// The style's loop of kBars bars, which ends where it begins.
Buffer musicLoop(const MusicStyle& s);

}  // namespace brak::content::clips
