// The OpenAL device on OpenAL Soft's null driver: it mixes in real time without a sound card,
// so sources really play, pause, end and loop.
#include "backends/sdl/openal_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "content/sounds.h"
#include "platform/log.h"
#include "support/log_capture.h"
#include "support/synthesised_sounds.h"

namespace brak {
namespace {

// Never a real sound card, even when the program is run by hand (a caller's choice stands).
const bool kNullDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Makes a 440 Hz sine at half amplitude, so no sound file is needed. A 3 second tone has 66150
// samples. The sample count is rounded while the length stays as given, so the two can differ by
// up to half a sample.
AudioClip tone(std::string name, float seconds) {
  AudioClip c;
  c.name = std::move(name);
  c.sampleRate = 22050;
  c.samples.resize(static_cast<std::size_t>(std::lround(seconds * 22050)));
  for (std::size_t i = 0; i < c.samples.size(); ++i)
    c.samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 22050.0f);
  c.length = seconds;
  return c;
}

using test::LogCapture;

using State = OpenAlAudio::SourceState;

class OpenAlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // True whatever setenv returns, because of the comma operator. The variable is set during
    // static initialisation, before the first device opens.
    ASSERT_TRUE(kNullDriver);
    ASSERT_TRUE(audio.available()) << "OpenAL Soft's null driver did not open";
  }
  // A new fixture object is built for each test, so every test opens its own device and no voices
  // carry over.
  OpenAlAudio audio;
};

TEST_F(OpenAlAudioTest, PlaysPausesContinuesAndStops) {
  // Three seconds outlast the sleeps below, which add up to 450 ms, so the clip cannot end by
  // itself and be mistaken for a stopped one.
  const AudioClip clip = tone("music", 3.0f);
  const auto v = audio.openVoice("carSound");
  // 0 is not a valid voice, so it can stand for none.
  ASSERT_NE(v, 0u);
  EXPECT_EQ(audio.state(v), State::Stopped);

  audio.play(v, clip, false);
  EXPECT_EQ(audio.state(v), State::Playing);
  sleepMs(150);
  EXPECT_GT(audio.offsetSeconds(v), 0.0f);

  audio.pause(v);
  EXPECT_EQ(audio.state(v), State::Paused);
  // Read after the pause, so it is the position at which the clip must stay and from which it must
  // go on.
  const float held = audio.offsetSeconds(v);
  sleepMs(150);
  EXPECT_EQ(audio.offsetSeconds(v), held) << "a paused clip must not move";

  audio.pause(v);  // pausing twice changes nothing
  EXPECT_EQ(audio.state(v), State::Paused);
  audio.resume(v);
  EXPECT_EQ(audio.state(v), State::Playing);
  sleepMs(150);
  EXPECT_GT(audio.offsetSeconds(v), held) << "continues from where it stood";

  audio.stop(v);
  EXPECT_EQ(audio.state(v), State::Stopped);
  audio.resume(v);  // a stopped clip does not continue
  EXPECT_EQ(audio.state(v), State::Stopped);
}

TEST_F(OpenAlAudioTest, OnceEndsAndLoopedGoesOn) {
  const AudioClip shortClip = tone("coinSound", 0.05f);
  const auto once = audio.openVoice("once");
  const auto looped = audio.openVoice("looped");
  audio.play(once, shortClip, false);
  audio.play(looped, shortClip, true);
  // Eight times the length of the clip, which leaves room for a slow machine. The looped voice
  // would have ended long ago without its loop flag.
  sleepMs(400);
  EXPECT_EQ(audio.state(once), State::Stopped);
  EXPECT_EQ(audio.state(looped), State::Playing);
}

TEST_F(OpenAlAudioTest, ReportsClipLengthsAsTheDeviceHoldsThem) {
  const content::SoundBank& bank = test::synthesisedSounds();
  const std::vector<const AudioClip*> clips = {&bank.coinSound, &bank.carEngineClips[0],
                                               &bank.carEngineLoop[2], &bank.levelSounds[3],
                                               &bank.levelSound};
  for (const AudioClip* c : clips) EXPECT_EQ(audio.clipLength(*c), 0.0f) << "not uploaded yet";
  audio.preload(clips);
  // The tolerance is one sample at 22050 Hz, about 45 microseconds, since a device holds whole
  // samples.
  for (const AudioClip* c : clips) EXPECT_NEAR(audio.clipLength(*c), c->length, 1.0f / 22050) << c->name;
}

TEST_F(OpenAlAudioTest, OneShotsOverlapThroughAPoolAndStopWithTheirVoice) {
  // The one-shot lasts a full second, so none should end by itself before the counts are read. A
  // drop in a count then means that it was displaced or stopped.
  const AudioClip music = tone("music", 3.0f), pop = tone("exhaust", 1.0f);
  const auto v = audio.openVoice("buttonSource");
  const auto other = audio.openVoice("crashSound");
  audio.play(v, music, true);
  for (int k = 0; k < 3; ++k) audio.playOneShot(v, pop);
  audio.playOneShot(other, pop);
  EXPECT_EQ(audio.playingOneShots(v), 3);
  EXPECT_EQ(audio.playingOneShots(other), 1);
  EXPECT_EQ(audio.state(v), State::Playing) << "one-shots leave the main clip alone";

  // More one-shots than sources: the oldest make way, never more than the pool.
  for (int k = 0; k < OpenAlAudio::kOneShotSources + 4; ++k) audio.playOneShot(v, pop);
  // The pool is shared by all voices. The loop starts 4 more than it holds, so the first 4
  // one-shots and even the loop's own earliest are pushed out, and the rest fill the pool.
  EXPECT_EQ(audio.playingOneShots(v), OpenAlAudio::kOneShotSources);
  EXPECT_EQ(audio.playingOneShots(other), 0) << "the oldest one-shot was the other voice's";

  // Stopping a voice ends its one-shots along with its main clip.
  audio.stop(v);
  EXPECT_EQ(audio.playingOneShots(v), 0);
  EXPECT_EQ(audio.state(v), State::Stopped);
}

TEST_F(OpenAlAudioTest, VolumeMuteAndPitchReachTheSource) {
  const AudioClip clip = tone("carEngineLoop", 1.0f);
  const auto v = audio.openVoice("carEngine");
  audio.play(v, clip, true);
  audio.setVolume(v, 0.1f);
  EXPECT_FLOAT_EQ(audio.gain(v), 0.1f);
  audio.setMute(v, true);
  EXPECT_FLOAT_EQ(audio.gain(v), 0.0f);
  EXPECT_EQ(audio.state(v), State::Playing) << "a muted voice plays on, silently";
  // Starting a clip must not reset the mute, and the volume of 0.1 has to be remembered meanwhile,
  // as it returns when the mute is lifted.
  audio.play(v, clip, true);
  EXPECT_FLOAT_EQ(audio.gain(v), 0.0f) << "a clip started while muted is silent";
  audio.setMute(v, false);
  EXPECT_FLOAT_EQ(audio.gain(v), 0.1f);

  // One pitch inside the range, one above it, one below it, and NAN. NAN compares false with both
  // limits, so a plain clamp would let it through; here it has to end at the minimum.
  const struct {
    float given, expected;
  } pitches[] = {{1.7f, 1.7f}, {10.0f, Audio::kMaxPitch}, {0.0f, Audio::kMinPitch}, {NAN, Audio::kMinPitch}};
  for (const auto& p : pitches) {
    audio.setPitch(v, p.given);
    EXPECT_FLOAT_EQ(audio.sourcePitch(v), p.expected) << p.given;
  }
}

TEST_F(OpenAlAudioTest, UnknownVoicesAndEmptyClipsDoNothing) {
  // Created after the fixture has opened its device, so it collects only what the calls below log.
  LogCapture log;
  const AudioClip clip = tone("coinSound", 0.2f);
  AudioClip empty;
  empty.name = "emptySound";
  // Neither number has been handed out: 0 is never a voice and 99 is far beyond those opened here.
  for (const Audio::Voice bad : {0u, 99u}) {
    audio.play(bad, clip, false);
    audio.playOneShot(bad, clip);
    audio.pause(bad);
    audio.resume(bad);
    audio.stop(bad);
    audio.setVolume(bad, 0.5f);
    audio.setPitch(bad, 2);
    audio.setMute(bad, true);
    audio.closeVoice(bad);
    EXPECT_EQ(audio.state(bad), State::Stopped);
  }
  const auto v = audio.openVoice("v");
  audio.play(v, empty, false);
  audio.playOneShot(v, empty);
  EXPECT_EQ(audio.state(v), State::Stopped);
  EXPECT_EQ(audio.clipLength(empty), 0.0f);
  audio.closeVoice(v);
  audio.play(v, clip, false);  // a closed voice is unknown
  EXPECT_EQ(audio.state(v), State::Stopped);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(OpenAlAudioTest, ReportsEveryClipStarted) {
  std::vector<std::string> events;
  // The first argument names the device and null asks for the default one. The second is called
  // with an event for each clip that starts.
  OpenAlAudio traced(nullptr, [&](std::string_view e) { events.emplace_back(e); });
  ASSERT_TRUE(traced.available());
  const AudioClip coin = tone("coinSound", 0.1f), music = tone("levelSounds", 0.5f);
  const auto v = traced.openVoice("buttonSource");
  traced.play(v, music, true);
  traced.playOneShot(v, coin);
  // Both ways of starting a clip are reported, in the order of the calls and under the clip's own
  // name.
  EXPECT_EQ(events, (std::vector<std::string>{"sound:levelSounds", "sound:coinSound"}));
}

TEST(OpenAlSpeakers, OpenWithEveryClipUploaded) {
  const content::SoundBank& bank = test::synthesisedSounds();
  // Uploads the bank while opening, so the lengths below are known without a separate preload.
  auto speakers = openSpeakers(bank.all());
  ASSERT_NE(speakers, nullptr);
  for (const AudioClip* c : bank.all())
    EXPECT_NEAR(speakers->clipLength(*c), c->length, 1.0f / 22050) << c->name;
  const auto v = speakers->openVoice("carEngine");
  speakers->play(v, bank.carEngineClips[1], true);
  EXPECT_EQ(speakers->state(v), State::Playing);
}

// Run in a child process by the test below: opens the default device with whatever drivers the
// environment names, and writes the log to stderr as the game does.
TEST(OpenAlSpeakersChild, OpenTheDefaultDevice) {
  // In an ordinary run the variable is not set and this test is skipped, so it acts only when the
  // parent test starts it.
  if (!std::getenv("BRAK_OPENAL_CHILD"))
    GTEST_SKIP() << "run by OpenAlAudioNoDevice.AFreshProcessLogsOneLine";
  setLogSink({});
  const AudioClip clip = tone("coinSound", 0.1f);
  auto speakers = openSpeakers({&clip});
  // The parent looks for this text in the output, as it has no other way to see the pointer.
  std::printf("speakers=%d\n", speakers ? 1 : 0);
}

TEST(OpenAlAudioNoDevice, AFreshProcessLogsOneLine) {
  // No driver that exists: OpenAL Soft finds no device at all, as on a machine without a card.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // A new process is needed because the driver list is taken from the environment when OpenAL Soft
  // starts up. The child's own setenv does not overwrite, so the driver named here stands. Its
  // error output, where the log goes, is merged into the pipe.
  const std::string cmd = "ALSOFT_DRIVERS=no-such-driver BRAK_OPENAL_CHILD=1 '" + self +
                          "' --gtest_filter=OpenAlSpeakersChild.OpenTheDefaultDevice 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // Closing the pipe gives the exit status of the child, which is 0 only if its test run
  // succeeded.
  ASSERT_EQ(pclose(p), 0) << out;
  EXPECT_NE(out.find("speakers=0"), std::string::npos) << out;
  // The child's own lines, without the test runner's.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    std::string line = out.substr(at, end - at);
    // A last line without a line break gives no end position, so the scan jumps to the end of the
    // text and stops.
    at = end == std::string::npos ? out.size() : end + 1;
    if (line.empty() || line[0] == '[' || line.rfind("Running main", 0) == 0 || line.rfind("Note:", 0) == 0 ||
        line.rfind("speakers=", 0) == 0)
      continue;
    lines.push_back(line);
  }
  // Fatal, because the next check reads the first line. A second line would mean that the missing
  // device was reported twice.
  ASSERT_EQ(lines.size(), 1u) << out;
  EXPECT_EQ(lines[0], "audio: no sound device; the game runs silent");
}

TEST(OpenAlAudioNoDevice, RunsSilentAndLogsOneLine) {
  // Has to come before the device, as the message is logged while that is being opened.
  LogCapture log;
  OpenAlAudio audio("no such sound device");
  EXPECT_FALSE(audio.available());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("no sound device"), std::string::npos) << log.lines[0];

  const AudioClip clip = tone("coinSound", 0.2f);
  const auto v = audio.openVoice("buttonSource");
  // Callers can keep and use the number as usual and need no special case for a silent machine.
  EXPECT_NE(v, 0u) << "outputs still get a voice";
  audio.preload({&clip});
  audio.play(v, clip, true);
  audio.playOneShot(v, clip);
  audio.pause(v);
  audio.resume(v);
  audio.setVolume(v, 0.5f);
  audio.setPitch(v, 2);
  audio.setMute(v, true);
  audio.stop(v);
  audio.closeVoice(v);
  EXPECT_EQ(audio.state(v), State::Stopped);
  // Even after a preload the length is 0, since there is no device to hold the clip.
  EXPECT_EQ(audio.clipLength(clip), 0.0f);
  EXPECT_EQ(log.lines.size(), 1u) << "silence is reported once, not per call";
}

}  // namespace
}  // namespace brak
