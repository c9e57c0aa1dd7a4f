/*
 * Runs an SDL window or a hidden offscreen surface around a GL renderer, turning SDL events into
 * Input calls and pacing the frames it shows. open brings up video, window, context and renderer
 * in that order, and the destructor releases them in the opposite one. The pixel size that resized
 * records is shared by the viewport, the virtual screen and the mouse mapping, so these agree on
 * where a point lies. handleEvent also stamps the time of the latest event, from which present
 * decides whether it may idle.
 */
#include "backends/sdl/sdl_front_end.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "backends/sdl/gl_drawable.h"
#include "backends/sdl/gl_screenshot.h"
#include "platform/log.h"
#include "platform/quality.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak {

// Only the environment is read and no connection is tried, so open can still refuse a window after
// this returned true. A variable set to an empty string counts as unset.
bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

bool isSoftwareRenderer(std::string_view glRenderer) {
  // Searched for anywhere in the string, because Mesa adds details such as the vector width after
  // the name.
  return glRenderer.find("llvmpipe") != std::string_view::npos ||
         glRenderer.find("softpipe") != std::string_view::npos;
}

Vec2 virtualScreenFor(int w, int h, float reference) {
  // A window without area would make the division below fail, so it gets a fixed landscape size
  // whatever the reference.
  if (w <= 0 || h <= 0) return {1280, 720};
  // With reference 720, 1920x1080 gives k = 2/3 and a 1280x720 screen, and 1080x1920 gives
  // 720x1280. Rounding keeps the sides whole: 1366x768 becomes 1281x720.
  const float k = reference / static_cast<float>(std::min(w, h));
  return {std::round(static_cast<float>(w) * k), std::round(static_cast<float>(h) * k)};
}

Vec2 deviceToVirtual(float x, float y, int w, int h, Vec2 screen) {
  if (w <= 0 || h <= 0) return {};
  // The y axis turns over here: on a 1920x1080 window with a 1280x720 screen, (960, 270) becomes
  // (640, 540).
  return {x * screen.x / static_cast<float>(w),
          (static_cast<float>(h) - y) * screen.y / static_cast<float>(h)};
}

namespace {
// The keyboard key under a scancode; None for the keys the game does not tell apart.
KeyCode keyCodeOf(SDL_Scancode sc) {
  // The three ranges are mapped by offset, so KeyCode must keep its letters, digits 1 to 9 and F1
  // to F12 consecutive and in SDL's order; C, for instance, is A + 2.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Num1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    // SDL places 0 after 9, outside the range above that starts at 1.
    case SDL_SCANCODE_0:
      return KeyCode::Num0;
    case SDL_SCANCODE_LEFT:
      return KeyCode::Left;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::Right;
    case SDL_SCANCODE_UP:
      return KeyCode::Up;
    case SDL_SCANCODE_DOWN:
      return KeyCode::Down;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::Escape;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return KeyCode::Enter;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::Backspace;
    case SDL_SCANCODE_INSERT:
      return KeyCode::Insert;
    case SDL_SCANCODE_DELETE:
      return KeyCode::Delete;
    case SDL_SCANCODE_HOME:
      return KeyCode::Home;
    case SDL_SCANCODE_END:
      return KeyCode::End;
    case SDL_SCANCODE_PAGEUP:
      return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyCode::PageDown;
    case SDL_SCANCODE_PAUSE:
      return KeyCode::Pause;
    default:
      return KeyCode::None;
  }
}

// Buttons outside this list, such as X and Y, give nullopt, and handleEvent then queues nothing
// for them.
std::optional<PadButton> padButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpadDown;
    default:
      return std::nullopt;
  }
}
}  // namespace

std::unique_ptr<SdlFrontEnd> SdlFrontEnd::open(Mode mode, int width, int height, RenderContent content,
                                               std::string& why) {
  // SDL picks its video driver while the subsystem starts, so the hint has to come first.
  if (mode == Mode::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("SDL video did not start: ") + SDL_GetError();
    return nullptr;
  }
  // With DISPLAY naming no server SDL may settle on a driver that shows nothing: a window asked
  // for there would run unseen, so it counts as no display.
  if (mode == Mode::Window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
      why = "no display (SDL's video driver is " + (name.empty() ? std::string("none") : name) + ")";
      // No SdlFrontEnd exists yet to clean up, so each early return down to the context's creation
      // undoes by hand what was started.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
  }
  // SDL applies these attributes to windows and contexts created afterwards, so they must stay
  // ahead of SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // With high DPI allowed, the drawable can have more pixels than the window has points; resized
  // and the mouse mapping both allow for that.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= mode == Mode::Window ? (SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN) : SDL_WINDOW_HIDDEN;
  SDL_Window* win =
      SDL_CreateWindow("Brakkalor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!win) {
    // The message is copied before the clean-up calls, which could replace SDL's error text.
    why = std::string("no window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // From here the object owns the window and the context, so the later failures just return null
  // and leave the release to the destructor. The constructor is private, which rules out
  // make_unique.
  std::unique_ptr<SdlFrontEnd> fe(new SdlFrontEnd());
  fe->mode_ = mode;
  fe->window_ = win;
  fe->context_ = ctx;
  // epoxy reports ten times the major version plus the minor, so 33 means 3.3. It needs a current
  // context, which SDL_GL_CreateContext has just provided.
  if (epoxy_gl_version() < 33) {
    why = "OpenGL " + std::to_string(epoxy_gl_version()) + " is older than 3.3";
    return nullptr;
  }
  const auto* glName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // A missing renderer name counts as hardware.
  fe->software_ = glName && isSoftwareRenderer(glName);
  fe->renderer_ = std::make_unique<GlRenderer>(std::move(content));
  if (!fe->renderer_->ok()) {
    why = "the renderer's shaders did not build";
    return nullptr;
  }
  if (mode == Mode::Window) {
    fe->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode dm;
    // A display may report a rate of 0 when it is unknown; anything under 30 keeps the default cap
    // of 1/60 s. At 144 Hz the cap becomes about 0.0069 s.
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(win), &dm) == 0 && dm.refresh_rate >= 30)
      fe->frameCap_ = 1.0 / dm.refresh_rate;
    // The drawable's real size is read back, since it can differ from the width and height asked
    // for.
    fe->resized();
    // The result is ignored on purpose of play without a pad: a failure is logged there and the
    // window opens all the same.
    fe->enableGamepads();
  } else {
    fe->pixelWidth_ = width;
    fe->pixelHeight_ = height;
  }
  return fe;
}

SdlFrontEnd::~SdlFrontEnd() {
  renderer_.reset();  // GL objects go while the context is still there
  // Pads are closed before the subsystem that owns them stops.
  for (const auto& [id, pad] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (gamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlFrontEnd::resized() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  // On X11 the drawable's own size: without a window manager a full-screen toggle leaves the
  // window as it was while SDL reports the display's size, and a viewport of that size would
  // shift the picture off the window until the game restarts.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (mode_ == Mode::Window && driver && std::string_view(driver) == "x11") currentGlxDrawableSize(w, h);
  // A window reporting no area keeps the previous size, so the viewport and the virtual screen
  // stay usable.
  if (w <= 0 || h <= 0) return;
  pixelWidth_ = w;
  pixelHeight_ = h;
  Canvas::screenSize() = virtualScreenFor(w, h);
}

bool SdlFrontEnd::setFullscreen(bool on) {
  if (mode_ != Mode::Window || !window_) return false;
  // Asking for the state already in force succeeds without touching the window.
  if (on == fullscreen_) return true;
  if (SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
      0) {
    logLine(std::string("SdlFrontEnd: full screen could not be ") + (on ? "entered: " : "left: ") +
            SDL_GetError());
    return false;
  }
  // Recorded only once SDL has accepted the change, so a refusal leaves fullscreen() as it was.
  fullscreen_ = on;
  resized();
  return true;
}

bool SdlFrontEnd::handleEvent(const void* raw, Input& input) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  // Events that the switch ignores count too, so moving the mouse with no button held also ends
  // idling.
  lastEvent_ = SDL_GetPerformanceCounter();
  const Vec2 screen = Canvas::screenSize();
  auto mouse = [&](int x, int y) {
    // Mouse positions are in window points; the drawable may have more pixels (high DPI).
    // SDL's window and drawable sizes give the points per pixel; the drawable we draw to (which
    // may differ from SDL's idea of it, see resized) gives the window's size in points.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0 && pixelWidth_ > 0 && pixelHeight_ > 0) {
      // Scales our own pixel size by SDL's points per pixel: 1600 pixels, with SDL reporting 800
      // points over 1600 pixels, give 800 points.
      ww = static_cast<int>(std::lround(static_cast<double>(pixelWidth_) * ww / dw));
      wh = static_cast<int>(std::lround(static_cast<double>(pixelHeight_) * wh / dh));
    } else {
      ww = pixelWidth_;
      wh = pixelHeight_;
    }
    return deviceToVirtual(static_cast<float>(x), static_cast<float>(y), ww, wh, screen);
  };
  // SDL gives finger positions as fractions of the window, so no pixel size is needed; only y
  // turns over.
  auto finger = [&](float nx, float ny) { return Vec2{nx * screen.x, (1 - ny) * screen.y}; };
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        resized();
      // The player turned to another window: a running level pauses and waits for them.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
        input.queueAppPause(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
        input.queueAppPause(false);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      input.queueAppPause(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      input.queueAppPause(false);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key is one press and one release.
      if (e.key.repeat) break;
      // The device's back button (Android's) is the back key whatever the bindings.
      if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        input.queueKey(Key::Escape, e.type == SDL_KEYDOWN);
        break;
      }
      const KeyCode code = keyCodeOf(e.key.keysym.scancode);
      if (code == KeyCode::None) break;
      input.queueKeyCode(code, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
        break;  // touches come as fingers
      // The mouse uses pointer slot 0; fingers take slots 1 to 9.
      input.queuePointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Kind::Down : PointerAction::Kind::Up,
                          mouse(e.button.x, e.button.y),
                          0,
                          {}});
      break;
    case SDL_MOUSEMOTION:
      // Movement counts only while the left button is held, so hovering queues nothing.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
      input.queuePointer({PointerAction::Kind::Move, mouse(e.motion.x, e.motion.y), 0, {}});
      break;
    case SDL_FINGERDOWN: {
      // Each finger holds a pointer slot of its own, so both screen halves can be held.
      int slot = -1;
      for (int i = 0; i < 9; ++i)
        if (!fingerUsed_[i]) {
          slot = i;
          break;
        }
      // A tenth finger is ignored, and its later events match no slot.
      if (slot < 0) break;
      // This flag, not the id, marks a slot as taken, so a finger whose id is 0 is held like any
      // other.
      fingerUsed_[slot] = true;
      fingers_[slot] = static_cast<std::int64_t>(e.tfinger.fingerId);
      input.queuePointer({PointerAction::Kind::Down, finger(e.tfinger.x, e.tfinger.y), slot + 1, {}});
      break;
    }
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      for (int i = 0; i < 9; ++i)
        if (fingerUsed_[i] && fingers_[i] == static_cast<std::int64_t>(e.tfinger.fingerId)) {
          const bool up = e.type == SDL_FINGERUP;
          input.queuePointer({up ? PointerAction::Kind::Up : PointerAction::Kind::Move,
                              finger(e.tfinger.x, e.tfinger.y),
                              i + 1,
                              {}});
          if (up) fingerUsed_[i] = false;
          break;
        }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an arrival, which is a device index; for a removal it is the instance id.
      openController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closeController(e.cdevice.which, input);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto b = padButtonOf(e.cbutton.button))
        input.queuePadButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        input.queuePadStick(std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f));
      break;
    default:
      break;
  }
  return true;
}

bool SdlFrontEnd::enableGamepads() {
  if (gamepads_) return true;
  // SDL drops gamepad events while no window of ours has the focus; an offscreen surface never
  // has it.
  if (mode_ == Mode::Offscreen) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    logLine(std::string("SdlFrontEnd: no gamepads: ") + SDL_GetError());
    return false;
  }
  // Tells the destructor that there is a subsystem to stop, and makes further calls return at
  // once.
  gamepads_ = true;
  return true;
}

void SdlFrontEnd::openController(int deviceIndex) {
  // Joysticks for which SDL has no controller mapping are passed over.
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    logLine(std::string("SdlFrontEnd: a gamepad could not be opened: ") + SDL_GetError());
    return;
  }
  // Device indices shift as pads come and go, so the list is keyed by the instance id, which is
  // also what the removal event carries.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  for (const auto& [known, handle] : controllers_)
    if (known == id) {
      SDL_GameControllerClose(pad);  // already open: the open above only took another reference
      return;
    }
  controllers_.emplace_back(id, pad);
  const char* name = SDL_GameControllerName(pad);
  logLine(std::string("SdlFrontEnd: gamepad connected: ") + (name ? name : "unnamed"));
}

void SdlFrontEnd::closeController(int instanceId, Input& input) {
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
    if (it->first == instanceId) {
      SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
      controllers_.erase(it);
      // What the unplugged pad held is let go of, so that the car does not steer on by itself,
      // and a run played with it pauses.
      input.padUnplugged();
      // Erasing invalidated the iterator, so the loop must end here.
      return;
    }
}

bool SdlFrontEnd::poll(Input& input) {
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e))
    if (!handleEvent(&e, input)) open = false;
  return open;
}

void SdlFrontEnd::present(World& world) {
  if (mode_ != Mode::Window) return;
  // Set again for each frame because screenshot leaves its own scale in the renderer.
  renderer_->setSceneScale(
      QualitySettings::sceneScale(QualitySettings::renderScale(), QualitySettings::level(), software_));
  renderer_->render(world, pixelWidth_, pixelHeight_, 0);
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  // Where the swap did not wait for the display (no vsync, or a virtual display that ignores
  // it), cap the frame rate instead of spinning.
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  if (lastPresent_) {
    const double took = static_cast<double>(now - lastPresent_) / freq;
    // With no event so far, the player counts as idle from the start.
    const double sinceEvent = lastEvent_ ? static_cast<double>(now - lastEvent_) / freq : kIdleAfterSeconds;
    if (const double idle = idleWait(idleRate_, sinceEvent, took); idle > 0)
      // Wakes at the first event, which stays queued for the next poll.
      SDL_WaitEventTimeout(nullptr, static_cast<int>(idle * 1000.0));
    else if (took < frameCap_ - 0.001)
      SDL_Delay(static_cast<Uint32>((frameCap_ - took) * 1000.0));
  }
  // Read again after the wait, so that the sleep is not counted as part of the next frame.
  lastPresent_ = SDL_GetPerformanceCounter();
}

double SdlFrontEnd::idleWait(double idleRate, double sinceEvent, double took) {
  if (idleRate <= 0 || sinceEvent < kIdleAfterSeconds) return 0;
  // At an idle rate of 10 and 0.016 s already taken, 0.084 s remain. Time spent waiting for vsync
  // is part of took, so it is not waited twice.
  const double wait = 1.0 / idleRate - took;
  return wait > 0.001 ? wait : 0;
}

bool SdlFrontEnd::screenshot(World& world, const std::string& path) {
  const Vec2 screen = Canvas::screenSize();
  // At least one pixel each way, so the image never has an empty side.
  const int w = std::max(1, static_cast<int>(screen.x)), h = std::max(1, static_cast<int>(screen.y));
  std::vector<std::uint8_t> rgba;
  renderer_->setSceneScale(QualitySettings::sceneScale(QualitySettings::renderScale(),
                                                       QualitySettings::level(),
                                                       /*softwareWindow=*/false));
  if (!renderer_->renderToImage(world, w, h, rgba)) return false;
  return writePng(path, w, h, rgba);
}

void SdlFrontEnd::resizeWindow(int w, int h) {
  if (mode_ != Mode::Window || w <= 0 || h <= 0) return;
  SDL_SetWindowSize(static_cast<SDL_Window*>(window_), w, h);
  // Takes the size in force now; if the window manager changes it later, the size event calls
  // resized again.
  resized();
}

float SdlFrontEnd::frameSeconds() {
  const std::uint64_t now = SDL_GetPerformanceCounter();
  float dt = 0;
  if (lastFrame_)
    dt = static_cast<float>(static_cast<double>(now - lastFrame_) /
                            static_cast<double>(SDL_GetPerformanceFrequency()));
  lastFrame_ = now;
  // After a two-second stall the caller sees 0.1, so time-based movement does not leap.
  return std::clamp(dt, 0.0f, 0.1f);
}

}  // namespace brak
