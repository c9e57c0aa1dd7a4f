// The sound bank: every clip with its maker, made on a few threads or read from the cache file,
// and the lists the game's fields take.
#include "content/sounds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "content/sound_cache.h"
#include "content/sound_clips.h"
#include "content/sound_synth.h"
#include "platform/log.h"

namespace brak::content {
namespace {

using namespace synth;
using namespace clips;

// Writes `b` onto the 16-bit grid, as the device will play it.
AudioClip toClip(std::string name, Buffer b) {
  AudioClip c;
  c.name = std::move(name);
  c.sampleRate = kRate;
  c.length = static_cast<float>(b.size()) / kRate;
  c.samples = std::move(b);
  for (float& x : c.samples)
    x = static_cast<float>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f)) / 32767.0f;
  return c;
}

struct Job {
  AudioClip* clip;
  const char* name;
  int samples;  // how many `make` gives: the clip's length is known without making it
  std::function<Buffer()> make;
};

void fill(std::vector<Job>& jobs, bool withSamples) {
  if (!withSamples) {
    for (const Job& j : jobs) {
      j.clip->name = j.name;
      j.clip->length = static_cast<float>(j.samples) / kRate;
    }
    return;
  }
  // The clips are independent, so they are made on a few threads; each is deterministic on its
  // own, so the order does not matter.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++)
      *jobs[i].clip = toClip(jobs[i].name, jobs[i].make());
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
}

}  // namespace

namespace {
// Every clip of the bank, with how it is made.
std::vector<Job> jobsFor(SoundBank& s) {
  std::vector<Job> jobs;
  auto add = [&](AudioClip& c, const char* name, int samples, std::function<Buffer()> make) {
    jobs.push_back({&c, name, samples, std::move(make)});
  };
  // The longest first, so that the threads finish together.
  for (int l = 0; l <= kLevelCount; ++l) {
    AudioClip& c = l < kLevelCount ? s.levelSounds[static_cast<std::size_t>(l)] : s.levelSound;
    const MusicStyle& style =
        *musicOf(l < kLevelCount ? std::optional(static_cast<Levels>(l)) : std::nullopt);
    add(c, l < kLevelCount ? "levelSounds" : "levelSound", stepSamples(style) * kBars * kStepsPerBar,
        [&style] { return musicLoop(style); });
  }
  const EngineVoice* engines[3] = {&kL4, &kL6, &kV8};
  for (std::size_t e = 0; e < 3; ++e) {
    add(s.carEngineClips[e], "carEngineClips", samplesFor(engines[e]->sweepSeconds),
        [v = engines[e]] { return engineSweep(*v); });
    add(s.carEngineLoop[e], "carEngineLoop", samplesFor(2.0),
        [v = engines[e]] { return engineLoop(*v, 2.0); });
  }
  for (int k = 0; k < 3; ++k) {
    add(s.exhaust[static_cast<std::size_t>(k)], "exhaust", samplesFor(exhaustPopSeconds(k)),
        [k] { return exhaustPop(k); });
    add(s.gooseCackles[static_cast<std::size_t>(k)], "gooseCackles", samplesFor(gooseCackleSeconds(k)),
        [k] { return gooseCackle(k); });
  }
  add(s.crashClip, "crashClip", samplesFor(1.8), crashSound);
  add(s.turboBlow, "turboBlow", samplesFor(0.8), turboBlowSound);
  add(s.coinSound, "coinSound", samplesFor(0.4), coinSoundClip);
  add(s.zombieHitSound, "zombieHitSound", samplesFor(0.5), zombieHitClip);
  add(s.powerUpSound, "powerUpSound", samplesFor(0.7), powerUpClip);
  add(s.turn360Sound, "turn360Sound", samplesFor(0.9), turn360Clip);
  add(s.ballHitSound, "ballHitSound", samplesFor(0.3), ballHitClip);
  add(s.playerCameraHitSound, "playerCameraHitSound", samplesFor(0.6), cameraHitClip);
  add(s.highScoreSound, "highScoreSound", samplesFor(1.4f), [] {
    return notesClip(1.4f, {72, 76, 79, 84, 79, 84, 88}, 0.12f, 0.6f, Wave::Square, 4, 0.7f);
  });
  add(s.newCarSound, "newCarSound", samplesFor(1.2f), [] {
    return notesClip(1.2f, {67, 72, 76, 79, 84}, 0.1f, 0.7f, Wave::Pulse25, 3.5f, 0.7f);
  });
  add(s.gotItTutorialSound, "gotItTutorialSound", samplesFor(0.45f),
      [] { return bellClip(0.45f, 84, 0.6f); });
  add(s.startSpinSound, "startSpinSound", samplesFor(0.9), startSpinClip);
  add(s.pauseTapSound, "pauseTapSound", samplesFor(0.15f), [] { return clickClip(520, 0.15f, 1001); });
  add(s.backSound, "backSound", samplesFor(0.18f), [] {
    return notesClip(0.18f, {81, 76}, 0.07f, 0.1f, Wave::Triangle, 25, 0.6f);
  });
  add(s.playSound, "playSound", samplesFor(0.3f), [] {
    return notesClip(0.3f, {76, 83}, 0.08f, 0.2f, Wave::Triangle, 15, 0.65f);
  });
  add(s.playButtonSound, "playButtonSound", samplesFor(0.3f), [] {
    return notesClip(0.3f, {76, 83}, 0.08f, 0.2f, Wave::Triangle, 15, 0.65f);
  });
  add(s.startGameSound, "startGameSound", samplesFor(0.5f), [] {
    return notesClip(0.5f, {72, 79, 84}, 0.08f, 0.35f, Wave::Square, 9, 0.65f);
  });
  add(s.groupsCarSound, "groupsCarSound", samplesFor(0.06f), [] { return clickClip(1700, 0.06f, 1002); });
  add(s.nextCarSound, "nextCarSound", samplesFor(0.12f), [] { return clickClip(1300, 0.12f, 1003); });
  add(s.likeUsSound, "likeUsSound", samplesFor(0.15f), [] {
    return notesClip(0.15f, {84, 91}, 0.05f, 0.1f, Wave::Sine, 25, 0.6f);
  });
  add(s.muteSound, "muteSound", samplesFor(0.1f), [] { return clickClip(900, 0.1f, 1004); });
  const struct {
    AudioClip* clip;
    const char* name;
  } clicks[] = {
      {&s.resultButtonSound, "resultButtonSound"},     {&s.carsButtonSound, "carsButtonSound"},
      {&s.rouletteButtonSound, "rouletteButtonSound"}, {&s.facebookButtonSound, "facebookButtonSound"},
      {&s.settingsButtonSound, "settingsButtonSound"}, {&s.creditsSound, "creditsSound"},
      {&s.soundtrackSound, "soundtrackSound"},         {&s.specialThanksSound, "specialThanksSound"}};
  for (const auto& c : clicks)
    add(*c.clip, c.name, samplesFor(0.09f), [] { return clickClip(1150, 0.09f, 1000); });
  return jobs;
}

std::vector<ExpectedClip> expected(const std::vector<Job>& jobs) {
  std::vector<ExpectedClip> list;
  list.reserve(jobs.size());
  for (const Job& j : jobs) list.push_back({j.name, j.samples, j.clip});
  return list;
}
}  // namespace

SoundBank makeSounds(bool withSamples) {
  SoundBank s;
  std::vector<Job> jobs = jobsFor(s);
  fill(jobs, withSamples);
  return s;
}

SoundBank makeSoundsCached(const std::filesystem::path& cacheDir, SoundCacheUse* use) {
  SoundBank s;
  std::vector<Job> jobs = jobsFor(s);
  const std::vector<ExpectedClip> clips = expected(jobs);
  const auto file = soundCacheFile(cacheDir, kSoundSynthVersion);
  std::string why;
  const CacheRead read = readSoundCache(file, kSoundSynthVersion, kRate, clips, why);
  if (read == CacheRead::Loaded) {
    if (use) *use = SoundCacheUse::Read;
    return s;
  }
  if (read == CacheRead::Broken)
    logLine("sounds: the cache file " + file.string() + " is broken (" + why +
            "); synthesising the clips again");
  fill(jobs, true);
  if (!writeSoundCache(file, kSoundSynthVersion, kRate, clips, why))
    logLine("sounds: the clips cannot be kept in " + file.string() + " (" + why + ")");
  if (use) *use = read == CacheRead::Broken ? SoundCacheUse::Replaced : SoundCacheUse::Made;
  return s;
}

namespace {
bool samplesWanted = true;
std::filesystem::path cacheFolder;
}  // namespace

bool levelHasMusic(Levels level) { return clips::musicOf(level) != nullptr; }

void setSoundSamplesWanted(bool wanted) { samplesWanted = wanted; }
void setSoundCacheDir(std::filesystem::path dir) { cacheFolder = std::move(dir); }

const SoundBank& sounds() {
  static const SoundBank bank =
      samplesWanted && !cacheFolder.empty() ? makeSoundsCached(cacheFolder) : makeSounds(samplesWanted);
  return bank;
}

std::vector<const AudioClip*> SoundBank::all() const {
  std::vector<const AudioClip*> v = {
      &pauseTapSound,  &highScoreSound, &playerCameraHitSound, &resultButtonSound, &coinSound,
      &zombieHitSound, &powerUpSound,   &turn360Sound,         &ballHitSound,      &gotItTutorialSound};
  for (const auto& c : levelSounds) v.push_back(&c);
  v.push_back(&turboBlow);
  v.push_back(&crashClip);
  for (const auto* a : {&carEngineClips, &carEngineLoop, &exhaust, &gooseCackles})
    for (const auto& c : *a) v.push_back(&c);
  for (const AudioClip* c : {&groupsCarSound, &backSound, &playSound, &nextCarSound, &startSpinSound,
                             &startGameSound, &newCarSound, &levelSound, &playButtonSound, &carsButtonSound,
                             &rouletteButtonSound, &facebookButtonSound, &settingsButtonSound, &muteSound,
                             &creditsSound, &likeUsSound, &soundtrackSound, &specialThanksSound})
    v.push_back(c);
  return v;
}

const AudioClip* SoundBank::named(std::string_view name) const {
  for (const AudioClip* c : all())
    if (c->name == name) return c;
  return nullptr;
}

bool isLoopClip(const SoundBank& bank, const AudioClip& clip) {
  auto in = [&](const auto& a) {
    for (const auto& c : a)
      if (&c == &clip) return true;
    return false;
  };
  return in(bank.levelSounds) || in(bank.carEngineClips) || in(bank.carEngineLoop) ||
         &clip == &bank.levelSound;
}

}  // namespace brak::content
