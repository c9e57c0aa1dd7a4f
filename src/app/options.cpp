#include "app/options.h"

#include <CLI/CLI.hpp>

namespace brak {

ParsedOptions parseOptions(int argc, const char* const* argv) {
  ParsedOptions r;
  Options& o = r.options;
  CLI::App app{"Brakkalor, an arcade driving game", "brakkalor"};
  app.add_flag("--headless", o.headless, "Run without a window");
  app.add_option("--save", o.save, "Saved-state file (:memory: for none)");
  app.add_option("--seed", o.seed, "Seed of every random draw");
  app.add_option("--scene", o.scene, "Scene to load after the persistent services");
  std::uint64_t frames = 0;
  auto* framesOpt = app.add_option("--frames", frames, "Frames to run (headless default 3600)");
  app.add_option("--dt", o.dt, "Headless frame time in seconds")->check(CLI::Range(0.0001f, 1.0f));
  app.add_option("--data", o.data, "Data folder");
  app.add_option("--input", o.input, "Input script");
  app.add_option("--trace", o.trace, "Trace file (JSON Lines)");
  app.add_option("--width", o.width, "Virtual screen width")->check(CLI::Range(64, 8192));
  app.add_option("--height", o.height, "Virtual screen height")->check(CLI::Range(64, 8192));
  Ticks clock = 0;
  auto* clockOpt = app.add_option("--clock", clock, "Headless start date, 100-ns ticks since year 1, local");
  app.add_option("--native-layer", o.nativeLayer,
                 "Command started as the native layer (JSON lines on its stdin and stdout; split into "
                 "arguments, no shell)");
  app.add_flag("--autopilot", o.autopilot, "Let the autopilot tap start and steer");
  std::vector<std::string> shots;
  app.add_option("--screenshot", shots, "Render frame FRAME to the PNG FILE, as FILE@FRAME (repeatable)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    r.exitCode = 0;
    r.message = app.help();
    return r;
  } catch (const CLI::ParseError& e) {
    r.exitCode = 2;
    r.message = std::string(e.what()) + "\n" +
                "usage: brakkalor [--headless] [--save PATH] [--seed N] [--scene NAME] [--frames N] [--dt S] "
                "[--data DIR] [--input FILE] [--trace FILE] [--width W] [--height H] [--clock TICKS] [--native-layer CMD] [--autopilot] [--screenshot FILE@FRAME]...";
    return r;
  }
  if (*framesOpt) o.frames = frames;
  for (const auto& shot : shots) {
    const auto at = shot.rfind('@');
    std::uint64_t frame = 0;
    const std::string digits = at == std::string::npos ? std::string() : shot.substr(at + 1);
    const bool ok = at != std::string::npos && at > 0 && !digits.empty() && digits.size() < 19 &&
                    digits.find_first_not_of("0123456789") == std::string::npos;
    if (ok) frame = std::stoull(digits);
    if (!ok) {
      r.exitCode = 2;
      r.message = "--screenshot: expected FILE@FRAME, got \"" + shot + "\"\nusage: brakkalor ... [--screenshot FILE@FRAME]...";
      return r;
    }
    o.screenshots.push_back({shot.substr(0, at), frame});
  }
  if (*clockOpt) o.clock = clock;
  return r;
}

}  // namespace brak
