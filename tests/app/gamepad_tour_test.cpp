// A player goes through the screens with a gamepad alone: SDL's virtual game controller, plugged
// into the real SDL back end (offscreen) that drives the whole game. The d-pad moves the focus, A
// presses, B goes back: the menu, the cars and back, the roulette and back, the settings and
// back, a run with its tutorial, and the finish panel's restart; and the bonus screen of a
// rewarded video, which B skips and whose skip button the d-pad and A reach.
#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/desktop/native_standin.h"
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
#include "platform/native.h"
#include "platform/random.h"
#include "platform/widgets.h"
#include "support/virtual_pad.h"

namespace brak::test {
namespace {

// What the stand-in answers, in order.
class Answers : public NativeListener {
 public:
  std::vector<std::string> got;
  void sendToOmbrel(const std::string& message) override { got.push_back(message); }
};

class GamepadTour : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(loadGameData(BRAKKALOR_DATA)) << "game data";
    content::setSoundSamplesWanted(false);
    savedScreen_ = Canvas::screenSize();
    Canvas::screenSize() = {1280, 720};
    std::string why;
    fe_ = SdlFrontEnd::open(SdlFrontEnd::Mode::Offscreen, 320, 180, content::renderContent(), why);
    if (!fe_) GTEST_SKIP() << "no offscreen GL 3.3 here: " << why;
    static const auto data = loadGameData(BRAKKALOR_DATA);
    content::registerAll(scenes_, templates_, *data.value, "MainMenu");
    world_ = std::make_unique<EngineWorld>(random_, clock_, store_, templates_, scenes_);
    world_->provide<Audio>(&audio_);
    world_->loadSceneNow(content::kBootScene);
    ASSERT_TRUE(fe_->enableGamepads());
    padIndex_ = attachVirtualPad();
    ASSERT_GE(padIndex_, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(padIndex_);
    ASSERT_TRUE(pad_) << SDL_GetError();
    frames(2);
    ASSERT_EQ(fe_->gamepadCount(), 1u);
  }
  void TearDown() override {
    world_.reset();
    if (pad_) SDL_JoystickClose(pad_);
    if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
    fe_.reset();
    Canvas::screenSize() = savedScreen_;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      fe_->poll(world_->input());
      clock_.advance(static_cast<Ticks>(kTicksPerSecond / 60));
      world_->frame(1.0f / 60.0f);
      if (world_->sceneLoads() != loads_) {
        loads_ = world_->sceneLoads();
        if (world_->sceneName() != "Boot") scenes.push_back(world_->sceneName());
      }
    }
  }
  void press(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(pad_, b, 1);
    frames(1);
    SDL_JoystickSetVirtualButton(pad_, b, 0);
    frames(1);
  }
  // Presses `b` until the focus is on `name`, at most `most` times (a screen's layout decides how
  // many steps lie between two buttons; that the d-pad gets there is what counts).
  bool moveTo(const char* name, SDL_GameControllerButton b, int most) {
    for (int i = 0; i < most && focused() != name; ++i) press(b);
    return focused() == name;
  }
  std::string focused() const {
    const Focusable f = world_->service<Focus>()->shownOn();
    return f ? f.object()->name() : "";
  }
  // Frames until `name` is a shown button, at most `limit`.
  bool waitFor(const char* name, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (GameObject* o = world_->find(name); o && o->get<Button>() && o->get<Button>()->isInteractable())
        return true;
      frames(1);
    }
    return false;
  }

  std::vector<std::string> scenes;
  Vec2 savedScreen_;
  std::unique_ptr<SdlFrontEnd> fe_;
  Random random_{5};
  ManualClock clock_{kUnixEpochTicks};
  MemoryStore store_;
  TemplateLibrary templates_;
  SceneRegistry scenes_;
  HeadlessAudio audio_{[](std::string_view) {}};
  std::unique_ptr<EngineWorld> world_;  // after what it uses
  std::uint64_t loads_ = 0;
  SDL_Joystick* pad_ = nullptr;
  int padIndex_ = -1;
};

TEST_F(GamepadTour, TheDpadAAndBTakeAPlayerThroughTheMenusAndARun) {
  ASSERT_TRUE(waitFor("startGame", 60));
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused(), "startGame") << "the first press shows the focus on Play";
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(focused(), "carsButton");
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitFor("BackButton", 200));
  EXPECT_EQ(focused(), "playButton") << "the focus comes along onto the carousel's car";
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  press(SDL_CONTROLLER_BUTTON_B);
  ASSERT_TRUE(waitFor("startGame", 200));
  EXPECT_EQ(focused(), "carsButton") << "back in the menu, where the focus was";
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(focused(), "carsRoulette");
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitFor("BackButton", 200));
  press(SDL_CONTROLLER_BUTTON_B);
  ASSERT_TRUE(waitFor("startGame", 200));
  EXPECT_TRUE(moveTo("settingsButton", SDL_CONTROLLER_BUTTON_DPAD_UP, 4)) << focused();
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitFor("Mute", 200));
  press(SDL_CONTROLLER_BUTTON_B);
  ASSERT_TRUE(waitFor("startGame", 200));
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(focused(), "startGame");
  press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(waitFor("startButton", 300));
  press(SDL_CONTROLLER_BUTTON_A);  // the start tap
  ASSERT_TRUE(waitFor("okTutorialButton", 60));
  press(SDL_CONTROLLER_BUTTON_A);  // the first tutorial's OK
  // The car drives itself into an obstacle; tutorials on the way are confirmed with A.
  bool finished = false;
  for (int i = 0; i < 4000 && !finished; i += 10) {
    if (GameObject* ok = world_->find("okTutorialButton"); ok && ok->get<Button>()->isInteractable())
      press(SDL_CONTROLLER_BUTTON_A);
    finished = waitFor("CarsLevel", 10);
  }
  ASSERT_TRUE(finished) << "the finish panel came";
  frames(90);  // the interstitial video after a run, if any, is over
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused(), "RestartLevel");
  press(SDL_CONTROLLER_BUTTON_A);
  frames(120);
  const std::vector<std::string> expected = {"MainMenu", "Cars",     "MainMenu", "Roulette", "MainMenu",
                                             "Settings", "MainMenu", "City",     "City"};
  EXPECT_EQ(scenes, expected);
}

TEST_F(GamepadTour, BSkipsTheBonusVideoAndTheDpadAndAReachItsSkipButton) {
  ASSERT_TRUE(waitFor("startGame", 60));
  NativeStandin standin(*world_);
  auto answers = std::make_shared<Answers>();
  standin.setListener(answers);
  const std::string video = R"({"cmd":"6"})", skipped = R"({"cmd":"8","flag":"0"})";

  standin.receiveOmbrelMessage(video);
  frames(2);
  ASSERT_EQ(standin.showing(), NativeStandin::Showing::Video);
  press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(standin.showing(), NativeStandin::Showing::Nothing) << "B skips the video";
  EXPECT_EQ(answers->got, std::vector<std::string>{skipped});
  GameObject* quit = world_->find("quitPanel");
  EXPECT_FALSE(quit && quit->activeInHierarchy()) << "the menu under the bonus screen saw no B";

  standin.receiveOmbrelMessage(video);
  frames(2);
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(standin.showing(), NativeStandin::Showing::Video) << "A with no focus shown throws nothing away";
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(focused(), "SkipAdButton") << "the d-pad shows the focus on the skip button";
  press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(standin.showing(), NativeStandin::Showing::Nothing) << "A presses it";
  EXPECT_EQ(answers->got, (std::vector<std::string>{skipped, skipped}));
  frames(2);
  EXPECT_EQ(scenes, std::vector<std::string>{"MainMenu"}) << "the menu under it took no A either";
  EXPECT_EQ(focused(), "startGame") << "the focus comes back to the menu";
}

}  // namespace
}  // namespace brak::test
