// Audio outputs: the state they keep, the values they let through to the device, and their
// voices over an object's life (copies from templates open their own).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "backends/headless/headless_audio.h"
#include "platform/audio.h"
#include "world_fixture.h"

namespace brak::test {
namespace {

// Drives audio outputs against a headless device and checks both what an output reports and what
// its voice on the device was given. The fixture hands its device to the world, adds an output to
// a named object, and the tests then look the voice up by that object's name. The device reports
// through a callback that appends text to a list, which shows what was started and in what order.
class AudioOutputTest : public WorldTest {
 protected:
  AudioOutput& output(const char* name = "speaker") {
    world().provide<Audio>(&device);
    return world().create(name).add<AudioOutput>();
  }
  std::vector<std::string> played;
  HeadlessAudio device{[this](std::string_view e) { played.emplace_back(e); }};
  AudioClip a{"clipA", 1, 0, {}};
  AudioClip b{"clipB", 2, 0, {}};
};

TEST_F(AudioOutputTest, PitchAndVolumeReachTheDeviceOnlyWithinRange) {
  AudioOutput& o = output();
  constexpr float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in, want;
  } pitches[] = {{1.5f, 1.5f},
                 {inf, Audio::kMaxPitch},
                 {-inf, Audio::kMinPitch},
                 {0, Audio::kMinPitch},
                 {std::numeric_limits<float>::quiet_NaN(), Audio::kMinPitch},
                 {100, Audio::kMaxPitch}};
  // NaN fails every ordered comparison, so a plain clamp would pass it on; the table wants it
  // turned into the minimum. Output and voice are both checked, so a value corrected on one side
  // alone fails.
  for (const auto& p : pitches) {
    o.setPitch(p.in);
    EXPECT_FLOAT_EQ(o.pitch(), p.want) << p.in;
    EXPECT_FLOAT_EQ(device.voiceNamed("speaker")->pitch, p.want) << p.in;
  }
  // Volume is held to 0 to 1: 2 arrives as 1 and -1 as 0.
  o.setVolume(2);
  EXPECT_FLOAT_EQ(device.voiceNamed("speaker")->volume, 1);
  o.setVolume(-1);
  EXPECT_FLOAT_EQ(device.voiceNamed("speaker")->volume, 0);
  EXPECT_EQ(device.badPitchCount(), 0u);
}

TEST_F(AudioOutputTest, PlayPauseContinueStopAndClipChanges) {
  AudioOutput& o = output();
  o.Play();  // no clip: nothing
  EXPECT_EQ(o.state(), AudioOutput::State::Stopped);
  o.UnPause();  // not paused: nothing
  EXPECT_EQ(o.state(), AudioOutput::State::Stopped);

  o.setClip(&a);
  o.setLoop(true);
  o.Play();
  // This pointer is used until the end of the test, so pausing and changing clips must keep the
  // same voice.
  const auto* v = device.voiceNamed("speaker");
  EXPECT_TRUE(v->playing && v->loop);
  o.Pause();
  EXPECT_TRUE(o.isPaused() && v->paused);
  o.UnPause();
  EXPECT_EQ(o.state(), AudioOutput::State::Playing);
  EXPECT_FALSE(v->paused);

  o.setClip(&b);  // a new clip stops the old one and waits for Play
  EXPECT_EQ(o.state(), AudioOutput::State::Stopped);
  EXPECT_FALSE(v->playing);
  // The two starts are the earlier Play of clip a and this one-shot. The null one-shot adds
  // nothing, and clip b was set but not played.
  o.PlayOneShot(&a);
  o.PlayOneShot(nullptr);
  EXPECT_EQ(played, (std::vector<std::string>{"sound:clipA", "sound:clipA"}));
  EXPECT_EQ(o.startedCount(), 2u);
}

TEST_F(AudioOutputTest, SettingsMadeBeforeCreationReachTheVoiceAndCopiesOpenTheirOwn) {
  world().provide<Audio>(&device);
  Template& t = templates.add("speakerTemplate");
  auto& proto = t.root().add<AudioOutput>();
  proto.setMute(true);
  proto.setVolume(0.25f);
  proto.setClip(&a);
  GameObject& one = world().instantiate(t, {}, {});
  GameObject& two = world().instantiate(t, {}, {});
  const auto* v1 = device.voiceNamed("speakerTemplate");
  ASSERT_NE(v1, nullptr);
  EXPECT_TRUE(v1->mute);
  EXPECT_FLOAT_EQ(v1->volume, 0.25f);
  one.get<AudioOutput>()->Play();
  two.get<AudioOutput>()->Play();
  two.get<AudioOutput>()->Play();
  // One start for the first copy and two for the second.
  EXPECT_EQ(device.startedCount(), 3u);
  // Each copy has a voice of its own: destroying one leaves the other playing.
  one.destroy();
  frames(1);
  two.get<AudioOutput>()->Stop();
  two.get<AudioOutput>()->Play();
  // Both copies bear the template's name, so the lookup means the second one once the first is
  // gone. Its count is 3, two starts before and one now, where the first copy's voice had just 1.
  const auto* v2 = device.voiceNamed("speakerTemplate");
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->started, 3u);
}

// The group gain (a player's volume for music or effects) scales the output's own volume: the
// device plays the product, and either may change first.
TEST_F(AudioOutputTest, TheGroupGainScalesTheVolumeTheDevicePlays) {
  AudioOutput& o = output();
  o.setVolume(0.1f);
  struct Case {
    float gain;
    float kept;    // the gain as the output keeps it
    float device;  // what the device plays
  };
  for (const Case c : {Case{0.5f, 0.5f, 0.05f}, Case{0, 0, 0}, Case{2, 1, 0.1f}, Case{-1, 0, 0},
                       Case{std::numeric_limits<float>::quiet_NaN(), 0, 0}, Case{0.3f, 0.3f, 0.03f}}) {
    o.setGroupGain(c.gain);
    EXPECT_FLOAT_EQ(o.groupGain(), c.kept) << c.gain;
    EXPECT_FLOAT_EQ(o.volume(), 0.1f) << c.gain;
    EXPECT_FLOAT_EQ(device.voiceNamed("speaker")->volume, c.device) << c.gain;
  }
  o.setVolume(1);
  EXPECT_FLOAT_EQ(device.voiceNamed("speaker")->volume, 0.3f);
  // A gain set before the output joins a world reaches its voice when it opens.
  AudioOutput proto;
  proto.setGroupGain(0.25f);
  world().create("later").add<AudioOutput>(proto);
  EXPECT_FLOAT_EQ(device.voiceNamed("later")->volume, 0.25f);
}

}  // namespace
}  // namespace brak::test
