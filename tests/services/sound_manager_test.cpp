// The sound manager: persistence, the saved mute setting, music flags, effects, engine clips and
// the engine pitch, played through the headless audio device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_audio.h"
#include "content/boot_services.h"
#include "core/keys.h"
#include "engine/world_fixture.h"
#include "platform/log.h"
#include "services/sound_manager.h"

namespace brak::test {
namespace {

// Drives the sound manager through its public calls and checks what reaches a headless audio
// device. The fixture registers two scenes that each create a manager from the same clips, and
// boot() provides the device, loads the first scene and returns the surviving instance. Saved
// settings have to be in the store before that load, because the manager reads them as it starts.
// Results are read back as voice states looked up by output name, as a list of played sounds, and
// as captured log lines. The pitch formula is also checked alone, with no world.
AudioClip clip(std::string name, float length = 1) {
  AudioClip c;
  c.name = std::move(name);
  c.length = length;
  return c;
}

class SoundManagerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The sink writes into this fixture's logs, so TearDown has to put the previous one back
    // before the fixture is gone.
    previousSink_ = setLogSink([this](std::string_view l) { logs.emplace_back(l); });
    scenes.add("Boot", [this](World& w) { content::createSoundManager(w, bank()); });
    scenes.add("Other", [this](World& w) {
      w.create("marker");
      content::createSoundManager(w, bank());  // the copy that a later scene brings
    });
  }
  void TearDown() override { setLogSink(std::move(previousSink_)); }

  // Hands out pointers into the fixture's own clips, so tests can tell by address which clip an
  // output holds. The engine and loop arrays share one order, indexed by engine type: 0 is L4 and
  // 2 is V8.
  content::SoundManagerClips bank() {
    return {&crash,
            {&engine[0], &engine[1], &engine[2]},
            {&loops[0], &loops[1], &loops[2]},
            {&exhaust[0], &exhaust[1]},
            {&cackle}};
  }

  // Set any saved keys before calling this. The device is provided ahead of the load so that the
  // manager has it from its first moment.
  SoundManager& boot() {
    world().provide<Audio>(&device);
    world().loadSceneNow("Boot");
    EXPECT_TRUE(SoundManager::instance);
    return *SoundManager::instance;
  }

  // Finds an output's voice by name. A missing name fails the test but still returns a default
  // state, since a fatal assertion cannot be used in a function that returns a value and a null
  // dereference would end the whole run.
  const HeadlessAudio::VoiceState& voice(const char* name) {
    const auto* v = device.voiceNamed(name);
    EXPECT_NE(v, nullptr) << name;
    static HeadlessAudio::VoiceState none;
    return v ? *v : none;
  }

  std::vector<std::string> played;
  // Declared after played, which its callback appends to, so the list is built before the device
  // and outlives it.
  HeadlessAudio device{[this](std::string_view e) { played.emplace_back(e); }};
  std::vector<std::string> logs;
  AudioClip crash = clip("crashClip", 2);
  // Each engine clip has its own length because the pitch depends on it; the pitch tests count on
  // L4 lasting 3 seconds.
  AudioClip engine[3] = {clip("L4engine", 3), clip("L6engine", 4), clip("V8engine", 5)};
  AudioClip loops[3] = {clip("L4loop"), clip("L6loop"), clip("V8loop")};
  AudioClip exhaust[2] = {clip("exhaust0", 0.2f), clip("exhaust1", 0.2f)};
  AudioClip cackle = clip("gooseCackle", 0.5f);
  AudioClip coinSound = clip("coinSound", 0.1f);
  AudioClip music = clip("levelSound", 60);

 private:
  LogSink previousSink_;
};

// Voice names of the manager's four outputs: effects play on crashSound, music on carSound, button
// sounds on buttonSource and the engine on carEngine.
constexpr const char* kOutputs[] = {"crashSound", "carSound", "buttonSource", "carEngine"};

TEST_F(SoundManagerTest, StartingMutedMutesAllFourOutputsAndTheFirstToggleUnmutes) {
  store.setInt(keys::kMute, 1);
  SoundManager& m = boot();
  EXPECT_TRUE(m.IsMute());
  for (const char* o : kOutputs) EXPECT_TRUE(voice(o).mute) << o;

  // A sound started while muted is started, silently.
  m.PlayButtonSound(&coinSound);
  // Mute silences the voice without blocking the start, so the device still reports the sound.
  EXPECT_EQ(played, std::vector<std::string>{"sound:coinSound"});
  EXPECT_TRUE(voice("buttonSource").mute);

  m.Mute();
  EXPECT_FALSE(m.IsMute());
  EXPECT_EQ(store.getInt(keys::kMute), 0);
  for (const char* o : kOutputs) EXPECT_FALSE(voice(o).mute) << o;
}

TEST_F(SoundManagerTest, AbsentMuteIsWrittenAsZeroAndTheToggleMutesAndSaves) {
  ASSERT_FALSE(store.hasKey(keys::kMute));
  SoundManager& m = boot();
  EXPECT_FALSE(m.isMute);
  ASSERT_TRUE(store.hasKey(keys::kMute));
  EXPECT_EQ(store.getInt(keys::kMute), 0);
  for (const char* o : kOutputs) EXPECT_FALSE(voice(o).mute) << o;

  m.Mute();
  EXPECT_TRUE(m.isMute);
  EXPECT_EQ(store.getInt(keys::kMute), 1);
  for (const char* o : kOutputs) EXPECT_TRUE(voice(o).mute) << o;
}

TEST_F(SoundManagerTest, SavedMuteOtherThanOneReadsAsNotMuted) {
  // Only 1 means muted; 7 stands for any other stored number.
  store.setInt(keys::kMute, 7);
  SoundManager& m = boot();
  EXPECT_FALSE(m.isMute);
  EXPECT_EQ(store.getInt(keys::kMute), 7);  // an existing value is read, not rewritten
  for (const char* o : kOutputs) EXPECT_FALSE(voice(o).mute) << o;
}

TEST_F(SoundManagerTest, MusicVolumeIsSetWhenEnabled) {
  SoundManager& m = boot();
  EXPECT_FLOAT_EQ(m.carSound->volume(), SoundManager::kMusicVolume);
  // The literal pins the value of kMusicVolume as well as its arrival at the device.
  EXPECT_FLOAT_EQ(voice("carSound").volume, 0.1f);
  m.carSound->setVolume(1);
  // Enabling applies the music volume again, so the 1 set just above is replaced by 0.1.
  m.setEnabled(false);
  m.setEnabled(true);
  EXPECT_FLOAT_EQ(voice("carSound").volume, 0.1f);
}

TEST_F(SoundManagerTest, ASecondManagerDestroysItselfAndTheFirstSurvivesTheLoad) {
  SoundManager& first = boot();
  world().loadSceneNow("Other");
  frames(1);
  ASSERT_TRUE(SoundManager::instance);
  // Compares addresses: the instance must be the very object made by the first load, not an equal
  // replacement.
  EXPECT_EQ(SoundManager::instance.get(), &first);
  int managers = 0;
  world().forEachObject([&](GameObject& o) {
    if (o.get<SoundManager>()) ++managers;
  });
  EXPECT_EQ(managers, 1);
  // The marker is created only by the second scene, which proves that the load really took place
  // and the single manager is not just the old scene left standing.
  EXPECT_NE(world().find("marker"), nullptr);
  // The copy's outputs went with it; the first manager still plays.
  first.PlayButtonSound(&coinSound);
  EXPECT_EQ(voice("buttonSource").started, 1u);
}

TEST_F(SoundManagerTest, MusicFlagsFollowLevelAndMenuMusic) {
  SoundManager& m = boot();
  m.PlayCarSound(&music);
  EXPECT_TRUE(m.IsLevelSound());
  EXPECT_TRUE(voice("carSound").playing);
  EXPECT_EQ(voice("carSound").clip, &music);

  m.PauseCarSound();
  EXPECT_TRUE(voice("carSound").paused);
  EXPECT_TRUE(m.IsLevelSound());  // paused level music still counts
  m.ResumeCarSound();
  EXPECT_FALSE(voice("carSound").paused);

  m.MenuSound(&music, Menus::Cars);  // a garage page: the flags stay
  EXPECT_TRUE(m.IsLevelSound());
  EXPECT_FALSE(m.IsMainMenuSound());
  m.MenuSound(&music, Menus::MainMenu);
  EXPECT_FALSE(m.IsLevelSound());
  EXPECT_TRUE(m.IsMainMenuSound());

  m.StopCarSound();
  EXPECT_FALSE(m.isLevelSound);
  EXPECT_FALSE(m.isMainMenuSound);
  EXPECT_FALSE(voice("carSound").playing);
  // One start comes from PlayCarSound and two from the MenuSound calls; pausing and resuming add
  // none.
  EXPECT_EQ(played, (std::vector<std::string>{"sound:levelSound", "sound:levelSound", "sound:levelSound"}));
}

TEST_F(SoundManagerTest, EffectsPlayOnTheirOutputs) {
  SoundManager& m = boot();
  m.PlayCrashSound();
  EXPECT_EQ(voice("crashSound").clip, &crash);
  EXPECT_FALSE(voice("crashSound").loop);
  EXPECT_TRUE(voice("crashSound").playing);

  // Twenty draws make it very unlikely that a fair pick between two clips misses one: about 2 in a
  // million.
  for (int i = 0; i < 20; ++i) m.PlayExhaustSound();
  m.PlayGooseCackle();
  // Crash, exhaust and goose sounds share one output: 1 + 20 + 1 = 22 starts.
  EXPECT_EQ(voice("crashSound").started, 22u);
  int pops[2] = {0, 0};
  for (const auto& e : played) {
    if (e == "sound:exhaust0") ++pops[0];
    if (e == "sound:exhaust1") ++pops[1];
  }
  EXPECT_EQ(pops[0] + pops[1], 20);
  EXPECT_GT(pops[0], 0);  // both entries are drawn
  EXPECT_GT(pops[1], 0);
  EXPECT_EQ(played.back(), "sound:gooseCackle");

  // Overlapping one-shots on the button output.
  m.PlayButtonSound(&coinSound);
  m.PlayButtonSound(&coinSound);
  m.PlayButtonSound(nullptr);
  // The null clip is ignored, so three calls give two starts.
  EXPECT_EQ(voice("buttonSource").started, 2u);
}

TEST_F(SoundManagerTest, AnEmptyEffectListLogsAndPlaysNothing) {
  SoundManager& m = boot();
  // Emptied after boot, so the draw has nothing to choose from; the log line must name the list.
  m.exhaust.clear();
  m.PlayExhaustSound();
  EXPECT_EQ(voice("crashSound").started, 0u);
  ASSERT_FALSE(logs.empty());
  EXPECT_NE(logs.back().find("exhaust"), std::string::npos);
}

TEST_F(SoundManagerTest, EngineTypesPickTheirClipsAndOthersChangeNothing) {
  SoundManager& m = boot();
  // The rows run in order on one manager and depend on it: type 1 comes just before the three
  // invalid types, which must leave its clip and loop in place.
  const struct {
    int type;
    const AudioClip* clip;
    const AudioClip* loop;
  } cases[] = {
      {2, &engine[2], &loops[2]},  {0, &engine[0], &loops[0]},
      {1, &engine[1], &loops[1]},  {3, &engine[1], &loops[1]},  // out of range: the previous clips stay
      {-1, &engine[1], &loops[1]}, {99, &engine[1], &loops[1]},
  };
  for (const auto& c : cases) {
    m.SetEngineType(static_cast<EngineType>(c.type));
    EXPECT_EQ(m.carEngine->clip(), c.clip) << c.type;
    EXPECT_EQ(m.currentCarEngineLoop, c.loop) << c.type;
  }
}

TEST_F(SoundManagerTest, EngineRunsLoopsPausesAndSwitchesToItsTopSpeedLoop) {
  SoundManager& m = boot();
  m.SetEngineType(EngineType::V8);
  m.CarAccelerateSound();
  EXPECT_TRUE(voice("carEngine").playing);
  EXPECT_TRUE(voice("carEngine").loop);
  EXPECT_EQ(voice("carEngine").clip, &engine[2]);
  m.PauseEngineSound();
  EXPECT_TRUE(voice("carEngine").paused);
  m.ResumeEngineSound();
  EXPECT_FALSE(voice("carEngine").paused);
  m.AccelerationLoop();
  // The loop was chosen back in SetEngineType; AccelerationLoop swaps it in and keeps the output
  // playing.
  EXPECT_EQ(voice("carEngine").clip, &loops[2]);
  EXPECT_TRUE(voice("carEngine").playing);
  m.StopEngineSound();
  EXPECT_FALSE(voice("carEngine").playing);
}

// EnginePitch is static and takes all its inputs as arguments, so this needs neither the fixture
// nor a device.
TEST(EnginePitch, FollowsTheFormulaAndStaysFiniteWithinTheOutputRange) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const float lo = Audio::kMinPitch, hi = Audio::kMaxPitch;
  // The car's values at scene start: gap 1, acceleration 0.001, a 60 Hz frame, a 3 s clip.
  const float expected = static_cast<float>(3.0 / ((1.0 / 6 / 0.001) * (1.0 / 60)));
  // No gap, an overshoot or no frame time gives the highest pitch, even where the plain formula
  // would be 0 / 0 or negative. A tiny gap of 0.0001 works out near 10800 and is clamped to the
  // same end. A NaN input falls back to the previous pitch, itself clamped, and to 1 when that is
  // NaN too.
  const struct {
    const char* what;
    float length, dt, maxSpeed, carSpeed, acceleration, increase, previous, want;
  } cases[] = {
      {"formula", 3, 1.0f / 60, 1.5f, 0.5f, 0.001f, 0, 1, expected},
      {"increase adds", 3, 1.0f / 60, 1.5f, 0.5f, 0.001f, 0.01f, 1, expected + 0.01f},
      {"frame time 0", 3, 0, 1.5f, 0.5f, 0.001f, 0, 1, hi},
      {"speed gap 0", 3, 1.0f / 60, 1.5f, 1.5f, 0.001f, 0, 1, hi},
      {"speed overshoot", 3, 1.0f / 60, 1.5f, 1.6f, 0.001f, 0, 1, hi},
      {"gap and frame time 0", 3, 0, 1.5f, 1.5f, 0.001f, 0, 1, hi},
      {"acceleration 0", 3, 1.0f / 60, 1.5f, 0.5f, 0, 0.01f, 1, lo},
      {"tiny gap", 3, 1.0f / 60, 1.5f, 1.4999f, 0.001f, 0, 1, hi},
      {"no clip", 0, 1.0f / 60, 1.5f, 0.5f, 0.001f, 0, 1, lo},
      {"negative acceleration", 3, 1.0f / 60, 1.5f, 0.5f, -0.001f, 0, 1, lo},
      {"NaN speed keeps previous", 3, 1.0f / 60, 1.5f, nan, 0.001f, 0, 1.2f, 1.2f},
      {"NaN frame time keeps previous", 3, nan, 1.5f, 0.5f, 0.001f, 0, 1.2f, 1.2f},
      {"previous out of range is clamped", 3, nan, 1.5f, 0.5f, 0.001f, 0, 50, hi},
      {"no clip and no gap", 0, 1.0f / 60, 1.5f, 1.5f, 0.001f, 0, 1.2f, hi},
      {"infinite increase", 3, 1.0f / 60, 1.5f, 0.5f, 0.001f, inf, 1, hi},
      {"NaN everything, NaN previous", nan, nan, nan, nan, nan, nan, nan, 1},
  };
  for (const auto& c : cases) {
    const float p = SoundManager::EnginePitch(c.length, c.dt, c.maxSpeed, c.carSpeed, c.acceleration,
                                              c.increase, c.previous);
    EXPECT_TRUE(std::isfinite(p)) << c.what;
    EXPECT_GE(p, lo) << c.what;
    EXPECT_LE(p, hi) << c.what;
    EXPECT_NEAR(p, c.want, 1e-4f) << c.what;
  }
}

TEST_F(SoundManagerTest, PitchIsSetFromTheFrameTimeAndNeverHandsTheDeviceABadValue) {
  SoundManager& m = boot();
  m.SetEngineType(EngineType::L4);  // a 3 s clip
  // The manager takes the frame time from the world, so a frame must run before the pitch is set.
  frames(1);                        // deltaTime = 1/60
  m.SetAccelerationPitch(1.5f, 0.5f, 0.001f, 0);
  EXPECT_NEAR(voice("carEngine").pitch, 3.0f / ((1.0f / 6 / 0.001f) / 60), 1e-3f);

  world().setTimeScale(0);  // a paused frame has no scaled time
  // The new time scale shows in deltaTime only once a frame has run with it.
  frames(1);
  ASSERT_EQ(world().time().deltaTime, 0);
  m.SetAccelerationPitch(1.5f, 0.5f, 0.001f, 0);
  EXPECT_FLOAT_EQ(voice("carEngine").pitch, Audio::kMaxPitch);
  // Normal time is restored so that the missing speed gap alone drives the next result.
  world().setTimeScale(1);
  frames(1);
  m.SetAccelerationPitch(1.5f, 1.5f, 0.001f, 0.01f);  // no speed gap left
  EXPECT_FLOAT_EQ(voice("carEngine").pitch, Audio::kMaxPitch);
  // Covers all three calls above: the clamping happens before the device sees a pitch.
  EXPECT_EQ(device.badPitchCount(), 0u);
}

TEST_F(SoundManagerTest, WithoutADeviceTheManagerKeepsItsStateAndStaysQuiet) {
  // Loads the scene directly because boot() would provide the device. With no voices to inspect,
  // the checks read the manager and its outputs instead.
  world().loadSceneNow("Boot");  // no Audio service provided
  SoundManager& m = *SoundManager::instance;
  m.PlayCarSound(&music);
  m.Mute();
  EXPECT_TRUE(m.isLevelSound);
  EXPECT_TRUE(m.carSound->mute());
  EXPECT_EQ(m.carSound->state(), AudioOutput::State::Playing);
  EXPECT_TRUE(played.empty());
}

// The music and effects volumes: each is the group gain of its outputs (the music's own 0.1
// stays), absent reads as full and is not written, a value outside 0 to 100 reads as the nearest
// end with a log line, and a new volume reaches the outputs at once and the save only when kept.
TEST_F(SoundManagerTest, TheVolumesAreTheGainsOfTheMusicAndOfTheEffects) {
  struct Case {
    const char* what;
    int music, effects;  // stored; -999 for none
    float musicGain, effectsGain;
    bool logged;
  };
  // Each case boots a world of its own on a device of its own; the devices outlive the worlds.
  std::vector<std::unique_ptr<HeadlessAudio>> devices;
  // Stored values are percentages: 40 becomes a gain of 0.4, so the music is heard at 0.1 × 0.4 =
  // 0.04. The out-of-range case must stay last, because the checks after the loop use its world
  // and its stored 250.
  for (const Case c :
       {Case{"none stored", -999, -999, 1, 1, false}, Case{"both set", 40, 75, 0.4f, 0.75f, false},
        Case{"silent music", 0, 100, 0, 1, false}, Case{"out of range", 250, -5, 1, 0, true}}) {
    SCOPED_TRACE(c.what);
    // The old world goes first, so the next one starts with no manager and reads the volumes
    // stored below.
    world_.reset();
    store.deleteKey(keys::kMusicVolume);
    store.deleteKey(keys::kEffectsVolume);
    // Otherwise a line logged by an earlier case could count for this one.
    logs.clear();
    if (c.music != -999) store.setInt(keys::kMusicVolume, c.music);
    if (c.effects != -999) store.setInt(keys::kEffectsVolume, c.effects);
    HeadlessAudio& d = *devices.emplace_back(std::make_unique<HeadlessAudio>());
    world().provide<Audio>(&d);
    world().loadSceneNow("Boot");
    ASSERT_TRUE(SoundManager::instance);
    EXPECT_FLOAT_EQ(d.voiceNamed("carSound")->volume, SoundManager::kMusicVolume * c.musicGain);
    for (const char* effect : {"crashSound", "buttonSource", "carEngine"})
      EXPECT_FLOAT_EQ(d.voiceNamed(effect)->volume, c.effectsGain) << effect;
    // A missing key must still be missing after the boot: the default is used but not saved.
    EXPECT_EQ(store.hasKey(keys::kMusicVolume), c.music != -999);
    EXPECT_EQ(store.hasKey(keys::kEffectsVolume), c.effects != -999);
    bool named = false;
    // The line has to give both the setting and the rejected value.
    for (const std::string& l : logs) named |= l.find("EffectsVolume -5") != std::string::npos;
    EXPECT_EQ(named, c.logged);
  }
  const HeadlessAudio& d = *devices.back();
  SoundManager& m = *SoundManager::instance;
  m.SetMusicVolume(20, false);
  // 150 is limited to 100, a gain of 1, just as a stored value would be.
  m.SetEffectsVolume(150, false);
  EXPECT_FLOAT_EQ(d.voiceNamed("carSound")->volume, SoundManager::kMusicVolume * 0.2f);
  EXPECT_FLOAT_EQ(d.voiceNamed("buttonSource")->volume, 1);
  // Still the raw 250: neither the limiting at boot nor the unsaved change wrote to the store.
  EXPECT_EQ(store.getInt(keys::kMusicVolume), 250) << "heard, not kept";
  m.SetMusicVolume(20, true);
  m.SetEffectsVolume(35, true);
  EXPECT_EQ(store.getInt(keys::kMusicVolume), 20);
  EXPECT_EQ(store.getInt(keys::kEffectsVolume), 35);
  // Mute silences both whatever they are, and the volumes stay for when the sound comes back.
  m.Mute();
  for (const char* name : kOutputs) EXPECT_TRUE(d.voiceNamed(name)->mute) << name;
  // Mute is a separate flag on the voice, so the gain of 0.35 is still there underneath it.
  EXPECT_FLOAT_EQ(d.voiceNamed("carEngine")->volume, 0.35f);
  // The devices are local to this test and would be destroyed before the fixture's world, whose
  // outputs still use the last one, so the world is dropped here first.
  world_.reset();
}

}  // namespace
}  // namespace brak::test
