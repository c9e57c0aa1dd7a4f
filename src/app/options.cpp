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
                "[--data DIR] [--input FILE] [--trace FILE] [--width W] [--height H] [--clock TICKS] [--native-layer CMD]";
    return r;
  }
  if (*framesOpt) o.frames = frames;
  if (*clockOpt) o.clock = clock;
  return r;
}

}  // namespace brak
