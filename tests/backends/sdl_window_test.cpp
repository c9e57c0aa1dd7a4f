// The window path: device events become the engine's keys and pointer actions (the topmost
// interactable widget takes a click, a non-interactable button fires nothing, two fingers hold
// both screen halves), and the game runs in a real window under Xvfb and stops cleanly.
#include <SDL.h>
#include <epoxy/gl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/offscreen_world_test.h"
#include "backends/sdl/sdl_front_end.h"
#include "content/meshes.h"
#include "content/render_content.h"
#include "content/sprite_looks.h"
#include "engine/world_fixture.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "support/xvfb.h"

namespace brak::test {
namespace {

TEST(SdlScreenMapping, VirtualScreenKeepsItsShortSideAndFollowsTheAspect) {
  struct Case {
    int w, h;
    Vec2 want;
  };
  // The short side is scaled to 720 and the long side by the same factor, to a whole number:
  // 2560x1080 gives 2560 * 720 / 1080 = 1706.67, so 1707.
  const Case cases[] = {{1280, 720, {1280, 720}},
                        {1920, 1080, {1280, 720}},
                        {720, 1280, {720, 1280}},
                        {1600, 720, {1600, 720}},
                        {2560, 1080, {1707, 720}}};
  for (const Case& c : cases) {
    const Vec2 v = virtualScreenFor(c.w, c.h);
    EXPECT_EQ(v.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(v.y, c.want.y) << c.w << "x" << c.h;
  }
  // Device y runs down from the top; virtual y up from the bottom.
  const Vec2 p = deviceToVirtual(480, 270, 1920, 1080, {1280, 720});
  // 480 * 1280 / 1920 = 320. Down the screen, 270 * 720 / 1080 = 180 from the top, which is 720 -
  // 180 = 540 from the bottom.
  EXPECT_FLOAT_EQ(p.x, 320);
  EXPECT_FLOAT_EQ(p.y, 540);
}

// A button that counts its clicks, on a full-screen-relative rectangle.
struct CountedButton {
  Button* button = nullptr;
  int clicks = 0;
};

class SdlInputTest : public OffscreenWorldTest<640, 360> {
 protected:
  void SetUp() override {
    OffscreenWorldTest::SetUp();
    if (IsSkipped()) return;
    world().input().nameSteering("LeftButton", "RightButton", "Horizontal");  // as the game does
    canvas_ = &world().create("Canvas");
    canvas_->add<Canvas>();
  }
  CountedButton& button(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, bool interactable = true) {
    GameObject& o = world().create(name, canvas_);
    auto& img = o.add<Image>();
    img.anchorMin = anchorMin;
    img.anchorMax = anchorMax;
    img.sizeDelta = {0, 0};
    img.raycastTarget = true;
    auto& b = o.add<Button>();
    b.interactable = interactable;
    buttons_.push_back(std::make_unique<CountedButton>());
    CountedButton* cb = buttons_.back().get();
    cb->button = &b;
    b.onClick.subscribe([cb] { ++cb->clicks; });
    return *cb;
  }
  // Mouse events at device pixels (origin at the top left), through the front end.
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    fe_->handleEvent(&e, world().input());
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    fe_->handleEvent(&e, world().input());
  }
  void key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    fe_->handleEvent(&e, world().input());
  }
  void click(int x, int y) {
    mouse(SDL_MOUSEBUTTONDOWN, x, y);
    mouse(SDL_MOUSEBUTTONUP, x, y);
    frames(1);
  }

  GameObject* canvas_ = nullptr;
  std::vector<std::unique_ptr<CountedButton>> buttons_;
};

TEST_F(SdlInputTest, TheTopmostInteractableWidgetTakesTheClick) {
  CountedButton& under = button("Under", {0, 0}, {1, 1});
  CountedButton& over = button("Over", {0.5f, 0}, {1, 1});  // the right half, later: on top
  // At 640x360 this is pixel (480, 180), inside both buttons; the later click at x = 160 is inside
  // Under alone.
  click(kW * 3 / 4, kH / 2);
  EXPECT_EQ(over.clicks, 1);
  EXPECT_EQ(under.clicks, 0);
  click(kW / 4, kH / 2);
  EXPECT_EQ(under.clicks, 1);
  EXPECT_EQ(over.clicks, 1);
}

TEST_F(SdlInputTest, ANonInteractableButtonFiresNothing) {
  CountedButton& under = button("Under", {0, 0}, {1, 1});
  CountedButton& off = button("Off", {0, 0}, {1, 1}, false);
  click(kW / 2, kH / 2);
  EXPECT_EQ(off.clicks, 0);
  EXPECT_EQ(under.clicks, 0) << "the unusable button on top still takes the click";
  // The same click now counts, which shows that the earlier zero came from the flag and not from a
  // missed position.
  off.button->interactable = true;
  click(kW / 2, kH / 2);
  EXPECT_EQ(off.clicks, 1);
}

TEST_F(SdlInputTest, ABlockingOffGroupLetsTheClickThrough) {
  CountedButton& under = button("Under", {0, 0}, {1, 1});
  CountedButton& over = button("Over", {0, 0}, {1, 1});
  auto& group = over.button->gameObject().add<WidgetGroup>();
  // Unlike a button with interactable off, which still swallows the click, a group that does not
  // block raycasts is passed over and the widget below is hit.
  group.blocksRaycasts = false;
  click(kW / 2, kH / 2);
  EXPECT_EQ(over.clicks, 0);
  EXPECT_EQ(under.clicks, 1);
}

// Records pointer downs and ups, as the steering halves do.
class Holder : public BehaviourOf<Holder> {
 public:
  int downs = 0, ups = 0;
  // The comma counts first and then returns true, which reports the event as handled.
  bool OnPointerDown(const PointerEvent&) override { return ++downs, true; }
  bool OnPointerUp(const PointerEvent&) override { return ++ups, true; }
};

// A screen half that counts the pointers held on it, as the steering buttons are laid out.
Holder& half(World& w, GameObject* canvas, const char* name, float x0, float x1) {
  GameObject& o = w.create(name, canvas);
  auto& img = o.add<Image>();
  img.anchorMin = {x0, 0};
  img.anchorMax = {x1, 1};
  img.sizeDelta = {0, 0};
  img.raycastTarget = true;
  return o.add<Holder>();
}

TEST_F(SdlInputTest, TwoFingersHoldBothScreenHalves) {
  Holder& left = half(world(), canvas_, "LeftButton", 0, 0.5f);
  Holder& right = half(world(), canvas_, "RightButton", 0.5f, 1);
  // The ids tell the touches apart: 0.2 falls in the left half, 0.8 in the right, and the later
  // release of 11 must end only the hold that 11 began.
  finger(SDL_FINGERDOWN, 11, 0.2f, 0.5f);
  finger(SDL_FINGERDOWN, 12, 0.8f, 0.5f);
  frames(1);
  EXPECT_EQ(left.downs, 1);
  EXPECT_EQ(right.downs, 1);
  EXPECT_EQ(left.ups + right.ups, 0);
  finger(SDL_FINGERUP, 11, 0.2f, 0.5f);
  frames(1);
  EXPECT_EQ(left.ups, 1);
  EXPECT_EQ(right.ups, 0) << "the other finger still holds the right half";
  finger(SDL_FINGERUP, 12, 0.8f, 0.5f);
  frames(1);
  EXPECT_EQ(right.ups, 1);
}

TEST_F(SdlInputTest, SteeringKeysHoldTheSteeringButtonsWhereTheSceneHasThem) {
  std::vector<std::string> logged;
  // The sink writes into a local vector, so the previous one is put back before the test goes on.
  const LogSink before = setLogSink([&](std::string_view t) { logged.emplace_back(t); });
  key(SDL_SCANCODE_LEFT, true);  // no steering buttons yet: dropped without a word
  frames(1);
  key(SDL_SCANCODE_LEFT, false);
  frames(1);
  setLogSink(before);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // vector.
  EXPECT_TRUE(logged.empty()) << logged.front();

  Holder& left = half(world(), canvas_, "LeftButton", 0, 0.5f);
  Holder& right = half(world(), canvas_, "RightButton", 0.5f, 1);
  // One letter key and one arrow key, so both kinds of binding are covered while the two halves
  // are held together.
  key(SDL_SCANCODE_A, true);
  key(SDL_SCANCODE_RIGHT, true);
  frames(1);
  EXPECT_EQ(left.downs, 1);
  EXPECT_EQ(right.downs, 1);
  key(SDL_SCANCODE_A, false);
  frames(1);
  EXPECT_EQ(left.ups, 1);
  EXPECT_EQ(right.ups, 0) << "the right key is still held";
  key(SDL_SCANCODE_RIGHT, false);
  frames(1);
  EXPECT_EQ(right.ups, 1);
}

TEST_F(SdlInputTest, KeysFeedTheHorizontalAxisAndEscape) {
  key(SDL_SCANCODE_A, true);
  frames(30);  // half a second: the axis has moved toward the left
  // The smoothed axis needs time to approach -1, while the raw one is exactly -1 as long as the
  // key is held.
  EXPECT_LT(world().input().getAxis("Horizontal"), -0.9f);
  EXPECT_EQ(world().input().getAxisRaw("Horizontal"), -1);
  // Release and press fall into the same frame, and the raw axis goes straight from -1 to 1.
  key(SDL_SCANCODE_A, false);
  key(SDL_SCANCODE_RIGHT, true);
  frames(1);
  EXPECT_EQ(world().input().getAxisRaw("Horizontal"), 1);
  key(SDL_SCANCODE_RIGHT, false);
  key(SDL_SCANCODE_ESCAPE, true);
  frames(1);
  EXPECT_TRUE(world().input().getKeyDown(Key::Escape));
  // Escape is still held here, as no key-up was sent; getKeyDown is true only in the frame of the
  // press.
  frames(1);
  EXPECT_FALSE(world().input().getKeyDown(Key::Escape));
}

// Records the application pause as the behaviours get it.
class AppPauseLog : public BehaviourOf<AppPauseLog> {
 public:
  std::vector<bool> calls;
  void OnAppPause(bool paused) override { calls.push_back(paused); }
};

TEST_F(SdlInputTest, TheWindowsFocusAndMinimisingReachTheBehavioursAsTheApplicationPause) {
  auto& log = world().create("Log").add<AppPauseLog>();
  frames(1);  // it starts
  // Real SDL events, queued in SDL and polled as the frame loop polls them.
  auto windowEvents = [&](const std::vector<SDL_WindowEventID>& ids) {
    for (SDL_WindowEventID id : ids) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = id;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    ASSERT_TRUE(fe_->poll(world().input()));
    frames(1);
  };
  struct Case {
    const char* what;
    std::vector<SDL_WindowEventID> events;
    std::vector<bool> calls;  // all calls so far
  };
  const Case cases[] = {
      {"focus lost", {SDL_WINDOWEVENT_FOCUS_LOST}, {true}},
      {"minimised while away", {SDL_WINDOWEVENT_MINIMIZED}, {true}},
      {"restored", {SDL_WINDOWEVENT_RESTORED}, {true, false}},
      {"moved", {SDL_WINDOWEVENT_MOVED}, {true, false}},
      {"minimised", {SDL_WINDOWEVENT_MINIMIZED}, {true, false, true}},
      {"focus back", {SDL_WINDOWEVENT_FOCUS_GAINED}, {true, false, true, false}},
      {"away and back in one frame",
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
       {true, false, true, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    windowEvents(c.events);
    EXPECT_EQ(log.calls, c.calls);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(fe_->handleEvent(&quit, world().input())) << "closing the window ends the run";
}

// ---- the real window under Xvfb -----------------------------------------------------------------

struct WindowRun {
  // Stays -1 when the game did not exit by itself, for instance when a signal ended it.
  int status = -1;
  std::string out, err;
};

WindowRun runInWindow(const std::string& display, const std::vector<std::string>& args,
                      const std::filesystem::path& dir) {
  std::vector<std::string> all{BRAKKALOR_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen(out.c_str(), "w", stdout);
    std::freopen(err.c_str(), "w", stderr);
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    // The session's log goes to the scratch folder, not the log of whoever runs the tests.
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  WindowRun r;
  int raw = 0;
  ::waitpid(child, &raw, 0);
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  auto read = [](const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  r.out = read(out);
  r.err = read(err);
  return r;
}

// F11 on a display without a window manager: SDL takes the full-screen request as done and
// reports the display's size, while the window keeps its own. The picture must still fill the
// window, on and off again: the viewport is the drawable's real size, and markers at the four
// corners of the virtual screen show at the four corners of the window.
TEST(SdlWindow, FullScreenWithoutAWindowManagerKeepsThePictureOnTheWindow) {
  XvfbDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  ::setenv("DISPLAY", x.display().c_str(), 1);
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("WAYLAND_DISPLAY");
  const Vec2 savedScreen = Canvas::screenSize();
  constexpr int kW = 640, kH = 360;  // the window, which no window manager resizes
  std::string why;
  auto fe = SdlFrontEnd::open(SdlFrontEnd::Mode::Window, kW, kH, content::renderContent(), why);
  if (!fe) GTEST_SKIP() << "no window on Xvfb: " << why;

  Random random{7};
  ManualClock clock{0};
  MemoryStore store;
  TemplateLibrary templates;
  SceneRegistry scenes;
  EngineWorld world(random, clock, store, templates, scenes);
  GameObject& canvas = world.create("Canvas");
  canvas.add<Canvas>();
  for (const Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
    Image& marker = world.create("Marker", &canvas).add<Image>();
    marker.color = Color{1, 0, 0, 1};
    marker.anchorMin = marker.anchorMax = marker.pivot = corner;
    marker.sizeDelta = {48, 48};
  }
  auto pump = [&] {
    for (int i = 0; i < 30; ++i) {
      fe->poll(world.input());
      SDL_Delay(10);
    }
  };
  auto red = [](int px, int py) {
    unsigned char rgba[4] = {};
    glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0] > 200 && rgba[1] < 60 && rgba[2] < 60;
  };
  pump();
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "full screen on" : "full screen off");
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.scancode = SDL_SCANCODE_F11;
    fe->handleEvent(&f11, world.input());
    pump();
    EXPECT_EQ(fe->pixelWidth(), kW);
    EXPECT_EQ(fe->pixelHeight(), kH);
    fe->renderer().render(world, fe->pixelWidth(), fe->pixelHeight(), 0);
    glFinish();
    for (const auto& [px, py] :
         {std::pair{2, 2}, std::pair{kW - 3, 2}, std::pair{2, kH - 3}, std::pair{kW - 3, kH - 3}})
      EXPECT_TRUE(red(px, py)) << "no marker at the window's corner " << px << "," << py;
  }
  fe.reset();
  Canvas::screenSize() = savedScreen;
}

TEST(SdlWindow, RunsUnderXvfbToTheMenuAndStopsCleanly) {
  XvfbDisplay x;
  if (x.display().empty())
    GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb); the window path is not tested";
  const auto dir =
      std::filesystem::temp_directory_path() / ("brakkalor-window-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "menu.png").string();

  // A few hundred frames, then the frame limit stops it.
  WindowRun a =
      runInWindow(x.display(), {"--save", ":memory:", "--frames", "300", "--screenshot", shot + "@250"}, dir);
  if (a.err.find("no OpenGL 3.3") != std::string::npos) GTEST_SKIP() << "no GL 3.3 on Xvfb: " << a.err;
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.err.find("headless demo"), std::string::npos) << "it should have opened a window: " << a.err;
  EXPECT_NE(a.out.find("\"frames\":300"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("\"scene\":\"MainMenu\""), std::string::npos) << a.out;
  ASSERT_TRUE(std::filesystem::exists(shot));
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);

  // Told to stop by a script's quit.
  const std::string script = (dir / "quit.txt").string();
  std::ofstream(script) << "150 quit\n";
  WindowRun b = runInWindow(x.display(), {"--save", ":memory:", "--input", script}, dir);
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.out.find("\"frames\":150"), std::string::npos) << b.out;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brak::test
