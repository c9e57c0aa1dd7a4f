// A City run on the real SDL back end (offscreen) pauses by itself when the window loses the focus
// or is minimised, and when the gamepad the player plays with is unplugged: the pause panel shows
// and the run waits, the focus coming back or not, until the player resumes it. The events are
// real SDL events: window events pushed into SDL's queue, and a virtual game controller that is
// plugged in, pressed and pulled out.
#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/headless/headless_audio.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/scenes.h"
#include "content/sounds.h"
#include "content/sprite_looks.h"
#include "core/catalogue.h"
#include "engine/engine_world.h"
#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "run/game_manager.h"
#include "support/virtual_pad.h"

namespace brak::test {
namespace {

class WindowPause : public ::testing::Test {
 protected:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  void SetUp() override {
    auto loaded = loadGameData(BRAKKALOR_DATA);
    ASSERT_TRUE(loaded) << "game data";
    data_ = std::make_unique<GameData>(std::move(*loaded.value));
    content::setSoundSamplesWanted(false);
    savedScreen_ = Canvas::screenSize();
    Canvas::screenSize() = {1280, 720};
    std::string why;
    fe_ = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, 128, 72, content::renderContent(), why);
    if (!fe_) GTEST_SKIP() << "no offscreen GL 3.3 here: " << why;
    content::registerAll(scenes_, templates_, *data_, "City");
    world_ = std::make_unique<EngineWorld>(random_, clock_, store_, templates_, scenes_);
    world_->provide<Audio>(&audio_);
    world_->loadSceneNow(content::kBootScene);
    for (int f = 0; f < 30 && world_->sceneName() != "City"; ++f) frame();
    ASSERT_EQ(world_->sceneName(), "City");
    world_->input().queuePointer(PointerAction::Kind::Click, 0, "startButton");
    frame();
    gm_ = GameManager::instance.get();
    ASSERT_NE(gm_, nullptr);
    ASSERT_TRUE(gm_->isGameStarted);
  }
  void TearDown() override {
    if (pad_) SDL_JoystickClose(pad_);
    if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
    world_.reset();
    fe_.reset();
    Canvas::screenSize() = savedScreen_;
  }

  // SDL's events, as the frame loop polls them, then a frame.
  void frame() {
    if (fe_) {
      ASSERT_TRUE(fe_->poll(world_->input()));
    }
    world_->frame(kFrameSeconds);
  }
  void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  bool pausePanelShown() const { return gm_->pausePanel && gm_->pausePanel->gameObject().activeSelf(); }
  bool plugInPad() {
    padIndex_ = attachVirtualPad();
    if (padIndex_ < 0) return false;
    pad_ = SDL_JoystickOpen(padIndex_);
    return pad_ != nullptr;
  }
  void pressPadButton(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(pad_, b, 1);
    frame();
    SDL_JoystickSetVirtualButton(pad_, b, 0);
    frame();
  }
  void unplugPad() {
    SDL_JoystickClose(pad_);
    pad_ = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(padIndex_), 0) << SDL_GetError();
    padIndex_ = -1;
  }
  // The pause panel's resume button, as the player presses it.
  void resume() {
    world_->input().queuePointer(PointerAction::Kind::Click, 0, "Resume");
    frame();
    ASSERT_FALSE(gm_->isPaused);
  }

  std::unique_ptr<GameData> data_;
  Random random_{3};
  ManualClock clock_{kUnixEpochTicks};
  MemoryStore store_;
  TemplateLibrary templates_;
  SceneRegistry scenes_;
  HeadlessAudio audio_{[](std::string_view) {}};
  std::unique_ptr<SdlFrontEnd> fe_;
  std::unique_ptr<EngineWorld> world_;
  GameManager* gm_ = nullptr;
  SDL_Joystick* pad_ = nullptr;
  int padIndex_ = -1;
  Vec2 savedScreen_;
};

TEST_F(WindowPause, AWindowThatLosesTheFocusOrIsMinimisedPausesTheRunUntilThePlayerResumes) {
  struct Case {
    const char* what;
    SDL_WindowEventID away, back;
  };
  const Case cases[] = {{"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                        {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(gm_->isPaused);
    pushWindowEvent(c.away);
    frame();
    EXPECT_TRUE(gm_->isPaused);
    EXPECT_TRUE(pausePanelShown());
    EXPECT_EQ(world_->timeScale(), 0);
    pushWindowEvent(c.back);
    for (int f = 0; f < 60; ++f) frame();
    EXPECT_TRUE(gm_->isPaused) << "the run waits for the player";
    EXPECT_TRUE(pausePanelShown());
    resume();
  }
}

TEST_F(WindowPause, UnpluggingTheGamepadInUsePausesTheRunAndAnIdleOnesUnplugDoesNot) {
  ASSERT_TRUE(fe_->enableGamepads());
  struct Case {
    const char* what;
    bool keyboardAfterPad;  // the player went on with the keyboard before the pad was pulled out
    bool pauses;
  };
  const Case cases[] = {{"the pad in use", false, true}, {"a pad lying idle", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(plugInPad()) << SDL_GetError();
    frame();
    ASSERT_EQ(fe_->gamepadCount(), 1u);
    pressPadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    ASSERT_EQ(world_->input().lastDevice(), InputDevice::Gamepad);
    if (c.keyboardAfterPad) {
      world_->input().queueKeyCode(KeyCode::A, true);
      frame();
      world_->input().queueKeyCode(KeyCode::A, false);
      frame();
    }
    ASSERT_FALSE(gm_->isPaused);
    unplugPad();
    frame();
    EXPECT_EQ(fe_->gamepadCount(), 0u);
    EXPECT_EQ(gm_->isPaused, c.pauses);
    EXPECT_EQ(pausePanelShown(), c.pauses);
    if (c.pauses) {
      for (int f = 0; f < 30; ++f) frame();
      EXPECT_TRUE(gm_->isPaused) << "the run waits for the player";
      resume();
    }
  }
}

}  // namespace
}  // namespace brak::test
