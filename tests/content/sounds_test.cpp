// The synthesised clips: names, lengths, levels, seamless loops and determinism.
#include "content/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/synthesised_sounds.h"

namespace brak::content {
namespace {

// Checks the synthesised sound bank by measuring its samples and holding the results to limits,
// with no stored recordings to compare against. measure, sharpStep and correlation each reduce
// samples to plain numbers for loudness, seams and likeness. The tests read one shared bank from
// test::synthesisedSounds; two of them also build a second bank, to check repeatability and the
// form without samples. isLoopClip splits the clips into loops and one-shots, which have different
// rules for their length and their ends.
struct Levels_ {
  double rms = 0, peak = 0, mean = 0;
};

// The loop gathers sums, and only afterwards are they turned into root mean square and mean.
// Samples 0.5 and -0.5 give rms 0.5, peak 0.5 and mean 0. An empty clip skips the divisions and
// stays all zero.
Levels_ measure(const AudioClip& c) {
  Levels_ l;
  for (float x : c.samples) {
    l.rms += static_cast<double>(x) * x;
    l.mean += x;
    l.peak = std::max(l.peak, static_cast<double>(std::fabs(x)));
  }
  if (!c.samples.empty()) {
    l.rms = std::sqrt(l.rms / static_cast<double>(c.samples.size()));
    l.mean /= static_cast<double>(c.samples.size());
  }
  return l;
}

// The 99.9th percentile of the step between neighbouring samples: how sharp the clip itself is.
float sharpStep(const AudioClip& c) {
  // Holds one step fewer than there are samples, so the clip needs at least two samples for the
  // index below to be valid.
  std::vector<float> d;
  for (std::size_t i = 1; i < c.samples.size(); ++i) d.push_back(std::fabs(c.samples[i] - c.samples[i - 1]));
  std::sort(d.begin(), d.end());
  // With 48000 steps the index is 47952, which leaves the 47 largest steps above it. A few
  // isolated jumps therefore cannot raise the limit that a loop's seam is held to.
  return d[d.size() * 999 / 1000];
}

// Normalised likeness with no time shift, over the shorter clip's length: 1 for the same shape, -1
// for its inverse, whatever the loudness. A silent clip gives 0/0, and the NaN then fails the
// "less than" checks.
double correlation(const AudioClip& a, const AudioClip& b) {
  const std::size_t n = std::min(a.samples.size(), b.samples.size());
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += static_cast<double>(a.samples[i]) * b.samples[i];
    aa += static_cast<double>(a.samples[i]) * a.samples[i];
    bb += static_cast<double>(b.samples[i]) * b.samples[i];
  }
  return ab / std::sqrt(aa * bb);
}

TEST(Sounds, EveryClipIsAudibleUnclippedAndSixteenBit) {
  const SoundBank& bank = test::synthesisedSounds();
  const auto all = bank.all();
  // Adding or removing a clip means changing this count.
  ASSERT_EQ(all.size(), 56u);
  for (const AudioClip* c : all) {
    SCOPED_TRACE(c->name);
    EXPECT_EQ(c->sampleRate, kSoundRate);
    ASSERT_FALSE(c->samples.empty());
    EXPECT_FLOAT_EQ(c->length, static_cast<float>(c->samples.size()) / kSoundRate);
    const Levels_ l = measure(*c);
    EXPECT_GT(l.rms, 0.04) << "too quiet";
    EXPECT_GT(l.peak, 0.3);
    EXPECT_LT(l.peak, 0.9) << "too close to clipping";
    EXPECT_LT(std::fabs(l.mean), 0.02) << "constant offset";
    for (float x : c->samples) {
      // Each sample must be a whole number of steps of 1/32767. ASSERT stops at the first bad
      // sample, where EXPECT could print thousands of lines.
      const float q = x * 32767.0f;
      ASSERT_EQ(q, std::round(q)) << "off the 16-bit grid";
    }
  }
}

// Elements of an array field share its name without an index, so levelSounds[0] and
// levelSounds[13] have the same name and a name alone does not identify a clip.
TEST(Sounds, ClipsAreNamedAfterTheirFields) {
  const SoundBank& b = test::synthesisedSounds();
  const std::vector<std::pair<const AudioClip*, const char*>> cases = {
      {&b.pauseTapSound, "pauseTapSound"},
      {&b.highScoreSound, "highScoreSound"},
      {&b.playerCameraHitSound, "playerCameraHitSound"},
      {&b.resultButtonSound, "resultButtonSound"},
      {&b.coinSound, "coinSound"},
      {&b.zombieHitSound, "zombieHitSound"},
      {&b.powerUpSound, "powerUpSound"},
      {&b.turn360Sound, "turn360Sound"},
      {&b.ballHitSound, "ballHitSound"},
      {&b.gotItTutorialSound, "gotItTutorialSound"},
      {&b.levelSounds[0], "levelSounds"},
      {&b.levelSounds[13], "levelSounds"},
      {&b.turboBlow, "turboBlow"},
      {&b.crashClip, "crashClip"},
      {&b.carEngineClips[2], "carEngineClips"},
      {&b.carEngineLoop[0], "carEngineLoop"},
      {&b.exhaust[1], "exhaust"},
      {&b.gooseCackles[2], "gooseCackles"},
      {&b.groupsCarSound, "groupsCarSound"},
      {&b.backSound, "backSound"},
      {&b.playSound, "playSound"},
      {&b.nextCarSound, "nextCarSound"},
      {&b.startSpinSound, "startSpinSound"},
      {&b.startGameSound, "startGameSound"},
      {&b.newCarSound, "newCarSound"},
      {&b.levelSound, "levelSound"},
      {&b.playButtonSound, "playButtonSound"},
      {&b.carsButtonSound, "carsButtonSound"},
      {&b.rouletteButtonSound, "rouletteButtonSound"},
      {&b.facebookButtonSound, "facebookButtonSound"},
      {&b.settingsButtonSound, "settingsButtonSound"},
      {&b.muteSound, "muteSound"},
      {&b.creditsSound, "creditsSound"},
      {&b.likeUsSound, "likeUsSound"},
      {&b.soundtrackSound, "soundtrackSound"},
      {&b.specialThanksSound, "specialThanksSound"},
  };
  for (const auto& [clip, name] : cases) EXPECT_EQ(clip->name, name);
  // Every clip appears once in all().
  const auto all = b.all();
  // Compares addresses, since names repeat. A clip listed twice would collapse in the set and make
  // it smaller than the list.
  EXPECT_EQ(std::set<const AudioClip*>(all.begin(), all.end()).size(), all.size());
}

TEST(Sounds, LengthsFitTheirUse) {
  const SoundBank& b = test::synthesisedSounds();
  // The engine pitch at run start is L / (((maxSpeed - carSpeed) / 6 / acceleration) * dt) with
  // 1.5, 0.5 and 0.001 per physics step and a 1/60 s frame: each sweep lasts about one gear.
  for (const auto& c : b.carEngineClips) {
    // The divisor is 166.67 steps times 1/60 s, about 2.78 s. The limits 0.85 and 1.15 thus allow
    // clips of roughly 2.36 to 3.19 s.
    const float pitch = c.length / ((1.0f / 6.0f / 0.001f) * (1.0f / 60.0f));
    EXPECT_GT(pitch, 0.85f) << c.length;
    EXPECT_LT(pitch, 1.15f) << c.length;
  }
  for (const auto& c : b.carEngineLoop) EXPECT_GE(c.length, 1.0f);
  for (const auto* c : {&b.levelSound, &b.levelSounds[0], &b.levelSounds[3], &b.levelSounds[12]}) {
    EXPECT_GE(c->length, 5.0f);
    EXPECT_LE(c->length, 12.0f);
  }
  // Buttons are short; effects at most a couple of seconds.
  for (const auto* c : {&b.resultButtonSound, &b.backSound, &b.playSound, &b.groupsCarSound, &b.nextCarSound,
                        &b.muteSound, &b.pauseTapSound, &b.likeUsSound})
    EXPECT_LE(c->length, 0.5f) << c->name;
  for (const AudioClip* c : b.all()) {
    // The engine sweeps, longer than 2 s by the check above, pass only because isLoopClip counts
    // them as loops.
    if (!isLoopClip(b, *c)) {
      EXPECT_LE(c->length, 2.0f) << c->name;
    }
  }
}

TEST(Sounds, LoopsJoinWithoutAClickAndOneShotsStartAndEndQuiet) {
  const SoundBank& b = test::synthesisedSounds();
  int loops = 0;
  for (const AudioClip* c : b.all()) {
    SCOPED_TRACE(c->name);
    const float first = c->samples.front(), last = c->samples.back();
    if (isLoopClip(b, *c)) {
      ++loops;
      // The step from the last sample back to the first is no sharper than the clip's own, and
      // starting it from silence does not click either.
      EXPECT_LE(std::fabs(last - first), sharpStep(*c));
      EXPECT_LT(std::fabs(first), 0.05f);
    } else {
      // One-shots have no seam to join, so both ends must lie near silence, under a tighter limit
      // than a loop's first sample.
      EXPECT_LT(std::fabs(first), 0.02f);
      EXPECT_LT(std::fabs(last), 0.02f);
    }
  }
  // 21 of the 56 clips. Without this count, an isLoopClip that missed a loop could send it through
  // the one-shot checks unnoticed.
  EXPECT_EQ(loops, 14 + 1 + 3 + 3);
}

TEST(Sounds, EnginesAndLevelMusicAreDistinct) {
  const SoundBank& b = test::synthesisedSounds();
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i + 1; j < 3; ++j) {
      // The absolute value matters: an inverted copy correlates near -1 and is just as alike.
      EXPECT_LT(std::fabs(correlation(b.carEngineLoop[i], b.carEngineLoop[j])), 0.5) << i << " " << j;
      EXPECT_LT(std::fabs(correlation(b.carEngineClips[i], b.carEngineClips[j])), 0.5) << i << " " << j;
    }
  std::vector<const AudioClip*> music;
  for (const auto& c : b.levelSounds) music.push_back(&c);
  // levelSound joins the list so that it is compared with each of the level tracks too.
  music.push_back(&b.levelSound);
  for (std::size_t i = 0; i < music.size(); ++i)
    for (std::size_t j = i + 1; j < music.size(); ++j)
      EXPECT_LT(std::fabs(correlation(*music[i], *music[j])), 0.5) << i << " " << j;
}

TEST(Sounds, TheSameOnEveryRun) {
  // Synthesised anew, so the loop below compares two separate runs; the samples must be exactly
  // equal, with no tolerance.
  const SoundBank again = makeSounds();
  const auto a = test::synthesisedSounds().all(), b = again.all();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->samples, b[i]->samples) << a[i]->name;
  // Compares addresses: two calls must give the same object, not two equal banks.
  EXPECT_EQ(&sounds(), &sounds());
}

TEST(Sounds, WithoutSamplesEveryClipKeepsItsNameAndLength) {
  // A run with no sound device takes the lengths alone: they must be the synthesised ones.
  const SoundBank bare = makeSounds(false);
  const auto full = test::synthesisedSounds().all(), lengths = bare.all();
  ASSERT_EQ(full.size(), lengths.size());
  for (std::size_t i = 0; i < full.size(); ++i) {
    SCOPED_TRACE(full[i]->name);
    EXPECT_EQ(lengths[i]->name, full[i]->name);
    // Exact float equality, so the length must come out the same whether or not samples are made.
    EXPECT_EQ(lengths[i]->length, full[i]->length);
    EXPECT_GT(lengths[i]->length, 0);
    EXPECT_TRUE(lengths[i]->samples.empty());
    EXPECT_EQ(lengths[i]->sampleRate, 0);
  }
  // Telling loops apart must not depend on samples, which this bank lacks.
  EXPECT_TRUE(isLoopClip(bare, bare.levelSound));
}

}  // namespace
}  // namespace brak::content
