// The device front end: an SDL2 window (or an offscreen EGL surface) with an OpenGL 3.3 core
// context through libepoxy, the GL renderer, device input and screenshots.
//
// In a window the virtual screen follows the window: its shorter side stays at the reference
// (720 virtual pixels) and the longer one follows the aspect, so that layouts read the same from
// 1280x720 to 1920x1080 and in portrait. Offscreen, the virtual screen is what it was told.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/sdl/gl_renderer.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/math.h"

namespace brak {

class World;

// True when a window system is there to open a window on (X11 or Wayland).
bool displayAvailable();

// The virtual screen for a window of w x h pixels: the shorter side becomes `reference`.
Vec2 virtualScreenFor(int pixelWidth, int pixelHeight, float reference = 720);

// Where a device position (pixels, origin at the top left) lands on the virtual screen (origin at
// the bottom left).
Vec2 deviceToVirtual(float x, float y, int pixelWidth, int pixelHeight, Vec2 virtualScreen);

// True when a GL_RENDERER string names a software rasteriser (Mesa's llvmpipe or softpipe), on
// which every pixel costs CPU time.
bool isSoftwareRenderer(std::string_view glRenderer);

class SdlFrontEnd final : public Display {
 public:
  enum class Mode : std::uint8_t { Window, Offscreen };

  // Opens the window or the offscreen surface of w x h pixels and builds the renderer. Null,
  // with the reason in `why`, when SDL, GL 3.3 or the shaders are not to be had.
  static std::unique_ptr<SdlFrontEnd> open(Mode mode, int width, int height, RenderContent content,
                                           std::string& why);
  ~SdlFrontEnd() override;
  SdlFrontEnd(const SdlFrontEnd&) = delete;
  SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

  // Feeds this frame's device events to `input` as keys (keyboard keys through `input`'s
  // bindings), gamepad buttons and pointer actions, and resizes the virtual screen with the
  // window. The window's focus lost or minimised, and its focus back or restored, are the
  // application pause (Input::queueAppPause); a gamepad unplugged is Input::padUnplugged. False
  // once the window was closed. The full-screen key is the game's to answer (shell/window_mode.h),
  // through this front end's Display side.

  bool poll(Input& input);
  // Draws the frame to the window and presents it, paced by vsync where it works and by a frame
  // cap where it does not. The 3D scene is drawn at QualitySettings::sceneScale for this
  // renderer.
  void present(World& world);
  // The frame rate the scene in front may drop to while the player does nothing (no device event
  // for kIdleAfterSeconds): 0 keeps the display's rate. While idle, present() waits for the next
  // device event, at most until the slower frame is due, so that the frame after an event is
  // drawn at once; the vsync or the cap still paces every frame.
  void setIdleRate(double framesPerSecond) { idleRate_ = framesPerSecond; }
  static constexpr double kIdleAfterSeconds = 1.0;
  // How long present() waits after a frame that took `took` seconds since the last one, when
  // the last device event came `sinceEvent` seconds ago: seconds, 0 for none.
  static double idleWait(double idleRate, double sinceEvent, double took);
  // Renders this frame offscreen at the virtual screen's size and writes it as a PNG; the scene is
  // drawn at full scale unless the player chose a render scale.
  bool screenshot(World& world, const std::string& path);
  // Asks the window for w x h pixels (a window manager may give it another size); the virtual
  // screen follows the size it gets.
  void resizeWindow(int w, int h);
  // Real seconds since the last call (0 on the first), at most 0.1.
  float frameSeconds();

  Mode mode() const { return mode_; }
  bool vsync() const { return vsync_; }
  bool softwareRenderer() const { return software_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  GlRenderer& renderer() { return *renderer_; }

  // Display: the window covers its screen (the desktop's resolution, no mode change) or not. An
  // offscreen surface is never full screen and refuses.
  bool fullscreen() const override { return fullscreen_; }
  bool setFullscreen(bool on) override;

  // Handles one SDL event (poll calls it; tests feed synthetic events). `event` is an SDL_Event.
  bool handleEvent(const void* event, Input& input);

  // Starts SDL's game-controller interface (a window does so when it opens): every gamepad
  // plugged in, then or later, is opened when its arrival event comes, and feeds `Input` its
  // buttons and left stick. False, with one log line, when the interface cannot start.
  bool enableGamepads();
  std::size_t gamepadCount() const { return controllers_.size(); }

 private:
  SdlFrontEnd() = default;
  void resized();
  void openController(int deviceIndex);
  void closeController(int instanceId, Input& input);

  Mode mode_ = Mode::Window;
  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  std::unique_ptr<GlRenderer> renderer_;
  bool vsync_ = false;
  bool software_ = false;  // llvmpipe or softpipe draws our frames
  bool fullscreen_ = false;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  double frameCap_ = 1.0 / 60.0;  // seconds a frame at least, when vsync does not pace us
  double idleRate_ = 0;           // frames a second while idle; 0: never idle
  std::uint64_t lastEvent_ = 0;   // performance counter at the last device event
  std::uint64_t lastPresent_ = 0, lastFrame_ = 0;
  std::int64_t fingers_[9] = {};  // SDL finger ids held in pointer slots 1..9 (0: free)
  bool fingerUsed_[9] = {};
  bool gamepads_ = false;
  std::vector<std::pair<int, void*>> controllers_;  // SDL joystick instance id, SDL_GameController
};

}  // namespace brak
