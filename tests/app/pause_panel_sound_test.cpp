// The pause panel's sound switch on the whole game, in process: a paused City run mutes every
// sound output of the persistent sound manager and saves the Settings page's "Mute" setting; the
// panel's icon and caption say so, and the Settings page, reached through the panel's Settings
// button and its question, shows the sound muted too. Pressed again, the switch gives the sound
// back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/headless/headless_audio.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "core/catalogue.h"
#include "core/keys.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "services/sound_manager.h"

namespace brak::test {
namespace {

class PausePanelSound : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = loadGameData(BRAKKALOR_DATA);
    ASSERT_TRUE(loaded) << "game data";
    data_ = std::make_unique<GameData>(std::move(*loaded.value));
    content::setSoundSamplesWanted(false);
    savedScreen_ = Canvas::screenSize();
    Canvas::screenSize() = {1280, 720};
    content::registerAll(scenes_, templates_, *data_, "City");
    world_ = std::make_unique<EngineWorld>(random_, clock_, store_, templates_, scenes_);
    world_->provide<Audio>(&audio_);
    world_->loadSceneNow(content::kBootScene);
    for (int f = 0; f < 30 && world_->sceneName() != "City"; ++f) frame();
    ASSERT_EQ(world_->sceneName(), "City");
    click("startButton");
    click("pauseButton");
    ASSERT_TRUE(GameManager::instance && GameManager::instance->isPaused);
  }
  void TearDown() override {
    world_.reset();
    Canvas::screenSize() = savedScreen_;
  }

  void frame() { world_->frame(1.0f / 60.0f); }
  void click(std::string_view widget) {
    world_->input().queuePointer(PointerAction::Kind::Click, 0, widget);
    frame();
  }
  // Every output of the sound manager, as the device holds it.
  int mutedOutputs() const {
    int muted = 0;
    for (const char* output : {"crashSound", "carSound", "buttonSource", "carEngine"}) {
      const HeadlessAudio::VoiceState* v = audio_.voiceNamed(output);
      EXPECT_NE(v, nullptr) << output;
      if (v && v->mute) ++muted;
    }
    return muted;
  }
  const Image* imageOf(std::string_view name) const {
    const GameObject* o = world_->find(name);
    return o ? o->get<Image>() : nullptr;
  }
  const Label* labelOf(std::string_view name) const {
    const GameObject* o = world_->find(name);
    return o ? o->get<Label>() : nullptr;
  }

  std::unique_ptr<GameData> data_;
  Random random_{3};
  ManualClock clock_{kUnixEpochTicks};
  MemoryStore store_;
  TemplateLibrary templates_;
  SceneRegistry scenes_;
  HeadlessAudio audio_{[](std::string_view) {}};
  std::unique_ptr<EngineWorld> world_;
  Vec2 savedScreen_;
};

TEST_F(PausePanelSound, TheSwitchMutesEveryOutputSavesMuteAndTheSettingsPageShowsIt) {
  ASSERT_EQ(store_.getInt(keys::kMute), 0);
  ASSERT_EQ(mutedOutputs(), 0);
  // The switch's icon and caption.
  const Image* icon = imageOf("MuteIcon");
  const Label* caption = labelOf("MuteLabel");
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(icon->sprite, "sound");
  EXPECT_EQ(caption->localizeKey, "soundOn");

  click("Mute");
  EXPECT_EQ(store_.getInt(keys::kMute), 1);
  ASSERT_TRUE(SoundManager::instance);
  EXPECT_TRUE(SoundManager::instance->isMute);
  EXPECT_EQ(mutedOutputs(), 4) << "the sound manager is silent";
  EXPECT_EQ(icon->sprite, "mute");
  EXPECT_EQ(caption->localizeKey, "soundOff");
  EXPECT_TRUE(GameManager::instance->isPaused) << "the switch leaves the run paused";

  // The Settings page, through the panel's button and its question.
  click("SettingsLevel");
  click("LeaveRun");
  for (int f = 0; f < 30 && world_->sceneName() != "Settings"; ++f) frame();
  ASSERT_EQ(world_->sceneName(), "Settings");
  frame();
  const Image* settingsMute = imageOf("Mute");
  ASSERT_NE(settingsMute, nullptr);
  EXPECT_EQ(settingsMute->sprite, "mute") << "the Settings page shows the sound muted";
  EXPECT_EQ(mutedOutputs(), 4);
}

TEST_F(PausePanelSound, PressedAgainTheSwitchGivesTheSoundBack) {
  click("Mute");
  ASSERT_EQ(mutedOutputs(), 4);
  click("Mute");
  EXPECT_EQ(store_.getInt(keys::kMute), 0);
  EXPECT_EQ(mutedOutputs(), 0);
  ASSERT_NE(imageOf("MuteIcon"), nullptr);
  EXPECT_EQ(imageOf("MuteIcon")->sprite, "sound");
  EXPECT_EQ(labelOf("MuteLabel")->localizeKey, "soundOn");
}

}  // namespace
}  // namespace brak::test
