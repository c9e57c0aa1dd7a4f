#include "backends/sdl/sdl_front_end.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/log.h"
#include "platform/widgets.h"
#include "platform/world.h"

namespace brak {

bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

Vec2 virtualScreenFor(int w, int h, float reference) {
  if (w <= 0 || h <= 0) return {1280, 720};
  const float k = reference / static_cast<float>(std::min(w, h));
  return {std::round(static_cast<float>(w) * k), std::round(static_cast<float>(h) * k)};
}

Vec2 deviceToVirtual(float x, float y, int w, int h, Vec2 screen) {
  if (w <= 0 || h <= 0) return {};
  return {x * screen.x / static_cast<float>(w),
          (static_cast<float>(h) - y) * screen.y / static_cast<float>(h)};
}

namespace {
std::optional<Key> keyOf(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      return Key::Escape;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_F11:
      return Key::F11;
    case SDL_SCANCODE_P:
      return Key::Autopilot;
    case SDL_SCANCODE_PAUSE:
      return Key::Pause;
    default:
      return std::nullopt;
  }
}

// The steering keys also hold the steering buttons, so a touch-steered car answers the keyboard
// as a keyboard-steered one does. Pointer ids well above any finger's keep the two keys apart.
const char* steeringButtonOf(Key k) {
  if (k == Key::A || k == Key::Left) return "LeftButton";
  if (k == Key::D || k == Key::Right) return "RightButton";
  return nullptr;
}
int keyPointerId(Key k) { return 1000 + static_cast<int>(k); }
}  // namespace

std::unique_ptr<SdlFrontEnd> SdlFrontEnd::open(Mode mode, int width, int height, RenderContent content,
                                               std::string& why) {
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
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= mode == Mode::Window ? (SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN) : SDL_WINDOW_HIDDEN;
  SDL_Window* win =
      SDL_CreateWindow("Brakkalor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!win) {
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
  std::unique_ptr<SdlFrontEnd> fe(new SdlFrontEnd());
  fe->mode_ = mode;
  fe->window_ = win;
  fe->context_ = ctx;
  if (epoxy_gl_version() < 33) {
    why = "OpenGL " + std::to_string(epoxy_gl_version()) + " is older than 3.3";
    return nullptr;
  }
  fe->renderer_ = std::make_unique<GlRenderer>(std::move(content));
  if (!fe->renderer_->ok()) {
    why = "the renderer's shaders did not build";
    return nullptr;
  }
  if (mode == Mode::Window) {
    fe->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode dm;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(win), &dm) == 0 && dm.refresh_rate >= 30)
      fe->frameCap_ = 1.0 / dm.refresh_rate;
    fe->resized();
  } else {
    fe->pixelWidth_ = width;
    fe->pixelHeight_ = height;
  }
  return fe;
}

SdlFrontEnd::~SdlFrontEnd() {
  renderer_.reset();  // GL objects go while the context is still there
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlFrontEnd::resized() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  if (w <= 0 || h <= 0) return;
  pixelWidth_ = w;
  pixelHeight_ = h;
  Canvas::screenSize() = virtualScreenFor(w, h);
}

bool SdlFrontEnd::handleEvent(const void* raw, Input& input) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  const Vec2 screen = Canvas::screenSize();
  auto mouse = [&](int x, int y) {
    // Mouse positions are in window points; the drawable may have more pixels (high DPI).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &ww, &wh);
    if (ww <= 0 || wh <= 0) {
      ww = pixelWidth_;
      wh = pixelHeight_;
    }
    return deviceToVirtual(static_cast<float>(x), static_cast<float>(y), ww, wh, screen);
  };
  auto finger = [&](float nx, float ny) { return Vec2{nx * screen.x, (1 - ny) * screen.y}; };
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        resized();
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && onAppPause) onAppPause(true);
      if (e.window.event == SDL_WINDOWEVENT_RESTORED && onAppPause) onAppPause(false);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      if (onAppPause) onAppPause(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      if (onAppPause) onAppPause(false);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      const auto k = keyOf(e.key.keysym.scancode);
      if (!k) break;
      input.queueKey(*k, e.type == SDL_KEYDOWN);
      if (const char* button = steeringButtonOf(*k)) {
        PointerAction a{e.type == SDL_KEYDOWN ? PointerAction::Kind::Down : PointerAction::Kind::Up,
                        {},
                        keyPointerId(*k),
                        button};
        a.fromKey = true;
        input.queuePointer(std::move(a));
      }
      if (*k == Key::F11 && e.type == SDL_KEYDOWN && mode_ == Mode::Window) {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_),
                                fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        resized();
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
        break;  // touches come as fingers
      input.queuePointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Kind::Down : PointerAction::Kind::Up,
                          mouse(e.button.x, e.button.y),
                          0,
                          {}});
      break;
    case SDL_MOUSEMOTION:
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
      if (slot < 0) break;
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
    default:
      break;
  }
  return true;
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
  renderer_->render(world, pixelWidth_, pixelHeight_, 0);
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
  // Where the swap did not wait for the display (no vsync, or a virtual display that ignores
  // it), cap the frame rate instead of spinning.
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  if (lastPresent_) {
    const double took = static_cast<double>(now - lastPresent_) / freq;
    if (took < frameCap_ - 0.001) SDL_Delay(static_cast<Uint32>((frameCap_ - took) * 1000.0));
  }
  lastPresent_ = SDL_GetPerformanceCounter();
}

bool SdlFrontEnd::screenshot(World& world, const std::string& path) {
  const Vec2 screen = Canvas::screenSize();
  const int w = std::max(1, static_cast<int>(screen.x)), h = std::max(1, static_cast<int>(screen.y));
  std::vector<std::uint8_t> rgba;
  if (!renderer_->renderToImage(world, w, h, rgba)) return false;
  return writePng(path, w, h, rgba);
}

float SdlFrontEnd::frameSeconds() {
  const std::uint64_t now = SDL_GetPerformanceCounter();
  float dt = 0;
  if (lastFrame_)
    dt = static_cast<float>(static_cast<double>(now - lastFrame_) /
                            static_cast<double>(SDL_GetPerformanceFrequency()));
  lastFrame_ = now;
  return std::clamp(dt, 0.0f, 0.1f);
}

}  // namespace brak
