// The music clips: one loop of four bars per level and one for the menus, each drawn from a style.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "content/sound_clips.h"

namespace brak::content::clips {

using namespace synth;

namespace {

// Each scale lists the semitones above the root for its seven degrees. degreeNote adds twelve per
// octave, so the entries stay within 0 to 11.
constexpr Scale kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr Scale kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr Scale kDorian{0, 2, 3, 5, 7, 9, 10};
constexpr Scale kMixolydian{0, 2, 4, 5, 7, 9, 10};
constexpr Scale kPhrygianDominant{0, 1, 4, 5, 7, 8, 10};
constexpr Scale kHarmonicMinor{0, 2, 3, 5, 7, 8, 11};
constexpr Scale kLydian{0, 2, 4, 6, 7, 9, 11};
constexpr Scale kDoubleHarmonic{0, 1, 4, 5, 7, 8, 11};

// Each pattern needs 16 characters, because musicLoop reads index 0 to 15. Any character but a dot
// is a hit, and only 'x' gets the full gain.
constexpr Drums kFourFloor{"x...x...x...x...", "....x.......x...", "..x...x...x...x."};
constexpr Drums kRock{"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x."};
constexpr Drums kHalfTime{"x.........x.....", "........x.......", "x...x...x...x..."};
constexpr Drums kBreak{"x.....x...x.....", "....x..o.o..x...", "x.xox.x.x.xox.x."};
constexpr Drums kOneDrop{"........x.......", "........x.......", "..x...x...x...x."};
constexpr Drums kTechno{"x...x...x...x...", "....x.......x...", "oxoxoxoxoxoxoxox"};
constexpr Drums kSparse{"x.......x.......", "................", "....x.......x..."};
constexpr Drums kShuffle{"x.....x...x.....", "....x.......x..o", "x.ox.ox.ox.ox.ox"};

}  // namespace

// One style per level, keyed by the level, and the menus'.
constexpr std::array<MusicStyle, kLevelCount + 1> kMusic{{
    {Levels::City,
     118,
     45,
     kMinor,
     {0, 5, 2, 6},
     Wave::Square,
     Wave::Saw,
     kFourFloor,
     "x.o.x.o.x.o.x.o.",
     true,
     false,
     false,
     0.55f,
     1},
    {Levels::Bridge,
     128,
     40,
     kMinor,
     {0, 3, 5, 4},
     Wave::Saw,
     Wave::Square,
     kRock,
     "xxxxxxxxxxxxxxxx",
     false,
     true,
     false,
     0.5f,
     2},
    {Levels::Farmland,
     112,
     43,
     kMajor,
     {0, 3, 0, 4},
     Wave::Triangle,
     Wave::Triangle,
     kRock,
     "x...5...x...5...",
     false,
     false,
     true,
     0.6f,
     3},
    {Levels::Touge,
     150,
     42,
     kMinor,
     {5, 6, 0, 4},
     Wave::Saw,
     Wave::Saw,
     kFourFloor,
     "xoxoxoxoxoxoxoxo",
     true,
     true,
     false,
     0.6f,
     4},
    {Levels::Wardesert,
     100,
     38,
     kPhrygianDominant,
     {0, 1, 0, 6},
     Wave::Organ,
     Wave::Square,
     kHalfTime,
     "x..x..x...x..x..",
     false,
     false,
     false,
     0.45f,
     5},
    {Levels::Zombieland,
     96,
     41,
     kHarmonicMinor,
     {0, 3, 4, 0},
     Wave::Organ,
     Wave::Sine,
     kShuffle,
     "x.....x.x.....x.",
     true,
     false,
     false,
     0.4f,
     6},
    {Levels::Desert,
     108,
     39,
     kDoubleHarmonic,
     {0, 1, 6, 0},
     Wave::Pulse25,
     Wave::Triangle,
     kBreak,
     "x..x..x.x..x..x.",
     false,
     false,
     false,
     0.55f,
     7},
    {Levels::Rally,
     140,
     40,
     kMixolydian,
     {0, 6, 3, 0},
     Wave::Saw,
     Wave::Saw,
     kRock,
     "x.x.x.x.x.x.5.o.",
     false,
     false,
     true,
     0.5f,
     8},
    {Levels::Port,
     90,
     43,
     kMajor,
     {0, 3, 4, 3},
     Wave::Organ,
     Wave::Sine,
     kOneDrop,
     "x..x..5.....x.o.",
     true,
     false,
     true,
     0.45f,
     9},
    {Levels::AuBeach,
     132,
     45,
     kMajor,
     {0, 5, 3, 4},
     Wave::Square,
     Wave::Square,
     kRock,
     "x.xox.xox.xox.xo",
     false,
     false,
     true,
     0.55f,
     10},
    {Levels::RusWinter,
     104,
     38,
     kMinor,
     {0, 3, 6, 2},
     Wave::Triangle,
     Wave::Sine,
     kSparse,
     "x.......5.......",
     true,
     true,
     false,
     0.45f,
     11},
    {Levels::SurfSpot,
     100,
     41,
     kLydian,
     {0, 3, 1, 4},
     Wave::Triangle,
     Wave::Sine,
     kHalfTime,
     "x.....x...5.....",
     true,
     false,
     true,
     0.4f,
     12},
    {Levels::Formula1,
     160,
     45,
     kMinor,
     {0, 0, 5, 6},
     Wave::Pulse25,
     Wave::Saw,
     kTechno,
     "xxoxxxoxxxoxxxox",
     false,
     true,
     false,
     0.5f,
     13},
    {Levels::SkyRocks,
     120,
     44,
     kLydian,
     {0, 1, 0, 4},
     Wave::Sine,
     Wave::Triangle,
     kSparse,
     "x.......x...5...",
     true,
     true,
     false,
     0.45f,
     14},
    {std::nullopt,
     110,
     48,
     kMajor,
     {0, 5, 3, 4},
     Wave::Pulse25,
     Wave::Triangle,
     kFourFloor,
     "x...x.o.x...x.o.",
     true,
     false,
     true,
     0.5f,
     15},
}};

// Every level has one style, and the menus one.
constexpr bool everyLevelHasMusic() {
  // Index -1 stands for the menus, whose entry has no level. Asking for exactly one match rejects
  // a duplicate as well as a gap.
  for (int l = -1; l < kLevelCount; ++l) {
    int found = 0;
    for (const MusicStyle& m : kMusic)
      found += (l < 0 ? !m.level : m.level == static_cast<Levels>(l)) ? 1 : 0;
    if (found != 1) return false;
  }
  return true;
}
static_assert(everyLevelHasMusic(), "a level or the menus without music, or with two styles");

// Returns a pointer into kMusic, or null when no entry matches. Two empty optionals compare equal,
// so std::nullopt finds the menus' style.
constexpr const MusicStyle* findMusic(std::optional<Levels> level) {
  for (const MusicStyle& m : kMusic)
    if (m.level == level) return &m;
  return nullptr;
}

const MusicStyle* musicOf(std::optional<Levels> level) { return findMusic(level); }

// A step is a quarter of a beat, hence 60 / 4 = 15. At 118 bpm, 22050 * 15 / 118 = 2802.97 rounds
// to 2803 samples. Whole samples keep the steps equally long and the loop an exact multiple of
// them.
int stepSamples(const MusicStyle& s) { return static_cast<int>(std::lround(kRate * 15.0 / s.bpm)); }

namespace {

// The division rounds down, so degrees below the root land in the octave beneath. With root 45 in
// kMinor, degree -1 at octave 0 gives oct -1 and d 6: 45 - 12 + 10 = 43.
float degreeNote(const MusicStyle& s, int degree, int octave) {
  const int oct = (degree >= 0 ? degree / 7 : -((-degree + 6) / 7)) + octave;
  const int d = ((degree % 7) + 7) % 7;
  return static_cast<float>(s.root + 12 * oct + s.scale[static_cast<std::size_t>(d)]);
}

// A pitched voice into a loop buffer, wrapping.
void loopTone(Buffer& b, int start, float seconds, float hz, Wave w, const Adsr& env, float gain,
              float cutoff, float detune = 0) {
  // The release comes after `seconds`, so a tone near the end of the loop rings on into its
  // beginning, just as it would across a repeat.
  const int n = samplesFor(env.total(seconds));
  const std::size_t size = b.size();
  std::size_t at = static_cast<std::size_t>(start) % size;
  withWave(w, [&]<Wave W>() {
    Osc o1, o2;
    // The second oscillator starts at another phase, so a detuned pair does not begin in unison.
    o2.phase = 0.37f;
    OnePole lp;
    lp.setCutoff(cutoff);
    const float inv = 1.0f / kRate;
    const float hz2 = hz * (1.0f + detune);
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) * inv;
      float s = o1.tick<W>(hz);
      if (detune != 0) s = 0.5f * (s + o2.tick<W>(hz2));
      b[at] += gain * env.at(t, seconds) * lp.low(s);
      if (++at == size) at = 0;
    }
  });
}

// Adds samples into a loop buffer from `start` on, wrapping past the end.
class LoopWriter {
 public:
  // The buffer must not be empty, because of the modulo, and it must outlive the writer, which
  // keeps a reference.
  LoopWriter(Buffer& b, int start) : b_(b), at_(static_cast<std::size_t>(start) % b.size()) {}
  void add(float x) {
    b_[at_] += x;
    if (++at_ == b_.size()) at_ = 0;
  }

 private:
  Buffer& b_;
  std::size_t at_;
};

// The pitch falls from 155 Hz towards 45 Hz with a time constant of 1/35 s. The level falls more
// slowly and is down to about 4% of the gain when the 0.3 s are over.
void kick(Buffer& b, int start, float gain) {
  Osc o;
  LoopWriter w(b, start);
  Decay pitch(110.0f, 1.0f / 35.0f), amp(gain, 1.0f / 11.0f);
  for (int i = 0, len = samplesFor(0.3); i < len; ++i)
    w.add(amp.next() * o.tick<Wave::Sine>(45.0f + pitch.next()));
}

// Band-passed noise over a 185 Hz tone that dies away sooner. Each hit takes new samples from the
// shared rng, so repeated hits differ slightly.
void snare(Buffer& b, int start, float gain, Noise& rng) {
  Svf f;
  f.set(1900, 0.8f);
  Osc o;
  LoopWriter w(b, start);
  Decay noise(0.8f * gain, 1.0f / 18.0f), tone(0.4f * gain, 1.0f / 30.0f);
  for (int i = 0, len = samplesFor(0.2); i < len; ++i) {
    f.process(rng.white());
    w.add(noise.next() * f.bp + tone.next() * o.tick<Wave::Sine>(185.0f));
  }
}

// Taking the low-passed noise away from the noise itself leaves the bright part, mostly above 6
// kHz.
void hat(Buffer& b, int start, float gain, Noise& rng) {
  OnePole lp;
  lp.setCutoff(6000);
  LoopWriter w(b, start);
  Decay amp(gain, 1.0f / 90.0f);
  for (int i = 0, len = samplesFor(0.05); i < len; ++i) {
    const float x = rng.white();
    w.add(amp.next() * (x - lp.low(x)));
  }
}

// A feedback echo on a loop buffer; two passes let the echoes that cross the end settle at the
// beginning.
void loopEcho(Buffer& b, int delay, float feedback, float wet) {
  const std::size_t n = b.size();
  const auto d = static_cast<std::size_t>(delay) % n;
  Buffer y = b;
  // In the first pass the opening `delay` samples read a tail that has no echoes yet; the second
  // pass reads the tail with them. With feedback 0.3 and a delay of 3 steps in 64, what a third
  // pass would add is negligible.
  for (int pass = 0; pass < 2; ++pass) {
    std::size_t from = n - d;
    for (std::size_t i = 0; i < n; ++i) {
      y[i] = b[i] + feedback * y[from];
      if (++from == n) from = 0;
    }
  }
  // y also contains the dry signal, so that keeps its full level: with wet 0.3 it is 0.7 + 0.3 =
  // 1. The first echo comes out at 0.3 * 0.3 = 0.09.
  for (std::size_t i = 0; i < n; ++i) b[i] = (1.0f - wet) * b[i] + wet * y[i];
}

}  // namespace

// Four bars: drums, a bass line on each bar's chord, an optional pad and arpeggio, and a
// two-bar melody drawn from the chord and the scale, played twice with a changed ending.
Buffer musicLoop(const MusicStyle& s) {
  const int step = stepSamples(s);
  const int steps = kBars * kStepsPerBar;
  Buffer b(static_cast<std::size_t>(step * steps));
  // The arpeggio and the melody get a buffer of their own, so that the echo leaves the drums, bass
  // and pad dry.
  Buffer lead(b.size());
  // The snare, the hat and then the melody draw from this one generator in turn. Adding or
  // removing a snare or hat hit, or changing its length, therefore changes the melody too.
  Noise rng(0xC0FFEEull + s.seed * 7919);
  // Taken from the rounded step and not from the bpm, so note lengths match the grid.
  const float stepSeconds = static_cast<float>(step) / kRate;

  for (int bar = 0; bar < kBars; ++bar) {
    const int chord = s.chords[static_cast<std::size_t>(bar)];
    const int barStart = bar * kStepsPerBar * step;
    for (int k = 0; k < kStepsPerBar; ++k) {
      const int at = barStart + k * step;
      const auto idx = static_cast<std::size_t>(k);
      if (s.drums.kick[idx] != '.') kick(b, at, s.drums.kick[idx] == 'x' ? 0.55f : 0.3f);
      if (s.drums.snare[idx] != '.') snare(b, at, s.drums.snare[idx] == 'x' ? 0.4f : 0.2f, rng);
      if (s.drums.hat[idx] != '.') hat(b, at, s.drums.hat[idx] == 'x' ? 0.16f : 0.08f, rng);
      const char bl = s.bassLine[idx];
      if (bl != '.') {
        // The '5' adds seven semitones whatever the scale, while the pad and the arpeggio count in
        // scale degrees.
        const float note = degreeNote(s, chord, 0) + (bl == 'o' ? 12.0f : 0.0f) + (bl == '5' ? 7.0f : 0.0f);
        // A bass note extends over the rests after it, up to four steps and not past the bar. In
        // "x...5..." both notes get 4 steps and are held for 3.6, which leaves a small gap before
        // the next.
        int len = 1;
        while (k + len < kStepsPerBar && s.bassLine[idx + static_cast<std::size_t>(len)] == '.' && len < 4)
          ++len;
        loopTone(b, at, stepSeconds * static_cast<float>(len) * 0.9f, midiToHz(note), s.bass,
                 Adsr{0.004f, 0.08f, 0.6f, 0.03f}, 0.32f, 700.0f);
      }
      if (s.arp) {
        // The fourth step repeats the fifth, since doubling would give 6, the seventh.
        const int tone = (k % 4 == 3) ? 4 : (k % 4) * 2;  // root, third, fifth, fifth
        loopTone(lead, at, stepSeconds * 0.5f, midiToHz(degreeNote(s, chord + tone, 2)), Wave::Pulse25,
                 Adsr{0.002f, 0.05f, 0.3f, 0.03f}, 0.07f, 3500.0f);
      }
    }
    // Three detuned voices hold the chord for the whole bar. Their 0.25 s release overlaps the
    // next bar, and that of the last bar wraps into the first.
    if (s.pad)
      for (int tone = 0; tone <= 4; tone += 2)
        loopTone(b, barStart, stepSeconds * kStepsPerBar, midiToHz(degreeNote(s, chord + tone, 1)), Wave::Saw,
                 Adsr{0.12f, 0.3f, 0.7f, 0.25f}, 0.07f, 1200.0f, 0.006f);
  }

  // The melody: two bars drawn once, repeated, with the last bar's second half redrawn.
  struct Note {
    // Step and length count in steps, the step from the start of the loop. The degree is relative
    // to the style's root, not to the bar's chord.
    int step, length, degree;
  };
  std::vector<Note> melody;
  // Steps forward by the length of each note, so notes drawn in one call do not overlap. The
  // degree is passed by reference, so a later call continues from where the line stood.
  auto draw = [&](int from, int to, int& degree) {
    for (int k = from; k < to;) {
      const int bar = k / kStepsPerBar;
      const int chord = s.chords[static_cast<std::size_t>(bar)];
      const bool strong = k % 4 == 0;
      // With density 0.55, a strong step has a chance of 0.55, the step halfway between two strong
      // ones 0.275 and the odd steps 0.1375.
      const float chance = strong ? s.density : s.density * (k % 2 == 0 ? 0.5f : 0.25f);
      if (rng.unit() < chance) {
        if (strong) {
          // Moves to the nearest chord tone, looking an octave down and up. On a tie the earlier
          // one stays: from degree 3 over chord 0, both 2 and 4 are one away and 2 wins.
          const int tones[3] = {chord, chord + 2, chord + 4};
          int best = tones[0];
          for (int t : tones)
            for (int o = -7; o <= 7; o += 7)
              if (std::abs(t + o - degree) < std::abs(best - degree)) best = t + o;
          degree = best;
        } else {
          // The upper bound is exclusive, so the line moves by -2 to 2 degrees, and 0 repeats the
          // note.
          degree += rng.range(-2, 3);
        }
        if (s.pentatonic) {
          const int d = ((degree % 7) + 7) % 7;
          if (d == 3 || d == 6) degree += 1;  // skip the fourth and the seventh
        }
        // The limits -2 and 11 are degrees 5 and 4 of their octaves, so clamping cannot bring back
        // a degree that the pentatonic rule skips.
        degree = std::clamp(degree, -2, 11);
        const int len = rng.range(1, 4);
        melody.push_back({k, len, degree});
        k += len;
      } else {
        ++k;
      }
    }
  };
  int degree = 4;
  draw(0, 2 * kStepsPerBar, degree);
  // Counted before the copies are appended, so that the loop reads only the drawn motif.
  const std::size_t motif = melody.size();
  // The limit is 48 + 8 - 32 = 24: notes from steps 0 to 23 are copied to 32 to 55, and steps 56
  // to 63 are left for the new ending. The copies keep their degrees even where the chords differ.
  for (std::size_t i = 0; i < motif; ++i)
    if (melody[i].step < 3 * kStepsPerBar + 8 - 2 * kStepsPerBar)
      melody.push_back({melody[i].step + 2 * kStepsPerBar, melody[i].length, melody[i].degree});
  draw(3 * kStepsPerBar + 8, 4 * kStepsPerBar, degree);
  for (const Note& m : melody)
    loopTone(lead, m.step * step, stepSeconds * static_cast<float>(m.length) * 0.85f,
             midiToHz(degreeNote(s, m.degree, 2)), s.lead, Adsr{0.006f, 0.1f, 0.6f, 0.08f}, 0.16f, 4000.0f);

  // Three steps put the echoes off the beat; at 118 bpm that is 8409 samples, about 0.38 s.
  loopEcho(lead, 3 * step, 0.3f, 0.3f);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] += lead[i];
  // Scaling comes after the mix, so the gains above matter only relative to each other.
  normalise(b, 0.8f);
  startAtZeroCrossing(b, samplesFor(0.02));  // a shift of at most 20 ms: the beat stays put
  return b;
}

}  // namespace brak::content::clips
