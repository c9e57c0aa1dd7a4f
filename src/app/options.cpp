/*
 * Turns the command line into an Options in two passes. CLI11 first splits the arguments, writing
 * texts and flags straight into the result and holding numbers, the server address and screenshot
 * requests in local strings; the checks after it then convert those and test options against each
 * other. The first failure ends the work, so one run reports one mistake. The caller reads the
 * outcome from exitCode: zero or more means print the message and leave with that status, while a
 * negative one means start the game.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <limits>

#include "core/version.h"
#include "server/protocol.h"

namespace brak {
namespace {

// Appended to every refusal by bad(). It is kept by hand, apart from the options registered with
// CLI11, so a new option has to be added here as well as there.
constexpr const char* kUsage =
    "usage: brakkalor [--headless] [--save PATH] [--seed N] [--scene NAME] [--frames N] [--dt S] "
    "[--data DIR] [--input FILE] [--trace FILE] [--width W] [--height H] [--clock TICKS] "
    "[--native-layer CMD] [--autopilot] [--screenshot FILE@FRAME]... [--replay FILE] [--verify-replay FILE] "
    "[--fullscreen | --windowed] [--server URL] [--player NAME] [--verbose] [--log FILE] [--version] "
    "[--help]";

// A whole number in plain decimal digits within [lo, hi]: no sign, no "0x", no blanks, not empty.
bool decimal(const std::string& text, std::uint64_t lo, std::uint64_t hi, std::uint64_t& out) {
  // Leading zeros pass, so "007" gives 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number too large for 64 bits comes back as an error in ec and is refused, not wrapped:
  // 18446744073709551616 fails even when hi is the largest value. `out` is written only on
  // success, so a refused text leaves the caller's value as it was.
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// A finite decimal number within [lo, hi].
bool seconds(const std::string& text, double lo, double hi, double& out) {
  // The character filter keeps out "inf" and "nan", which from_chars would read as numbers. It
  // lets some malformed texts through for the parse below to refuse: "+0.5" fails there because
  // from_chars takes no leading plus, and "1e-3-" because characters are left over. "1e-3" gives
  // 0.001.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < lo || v > hi)
    return false;
  out = v;
  return true;
}

}  // namespace

ParsedOptions parseOptions(int argc, const char* const* argv) {
  ParsedOptions r;
  // An alias into the result: CLI11 keeps references to these fields and fills them during
  // app.parse, so `r` must stay in place until then. After a refusal the options may be half
  // filled, and only exitCode and message count.
  Options& o = r.options;
  CLI::App app{"Brakkalor, an arcade driving game", "brakkalor"};
  // Numbers are taken as text and checked here: the library would accept "0x10", a sign on an
  // unsigned number, an empty text or NaN.
  std::string seed, frames, dt, width, height, clock;
  app.add_flag("--headless", o.headless, "Run without a window");
  app.add_option("--save", o.save, "Saved-state file (:memory: for none)");
  // The returned option is kept because it later tells whether the argument was given at all. That
  // separates "--frames 0" from no --frames, where the default in Options must stand.
  auto* seedOpt = app.add_option("--seed", seed, "Seed of every random draw (0 to 2^64-1)");
  app.add_option("--scene", o.scene, "Scene to load after the persistent services");
  auto* framesOpt = app.add_option("--frames", frames, "Frames to run (headless default 3600)");
  auto* dtOpt = app.add_option("--dt", dt, "Headless frame time in seconds (0.0001 to 1)");
  app.add_option("--data", o.data, "Data folder");
  app.add_option("--input", o.input, "Input script");
  app.add_option("--trace", o.trace, "Trace file (JSON Lines)");
  auto* widthOpt = app.add_option("--width", width, "Virtual screen width (64 to 8192)");
  auto* heightOpt = app.add_option("--height", height, "Virtual screen height (64 to 8192)");
  auto* clockOpt = app.add_option("--clock", clock, "Headless start date, 100-ns ticks since year 1, local");
  app.add_option("--native-layer", o.nativeLayer,
                 "Command started as the native layer (JSON lines on its stdin and stdout; split into "
                 "arguments, no shell)");
  app.add_flag("--autopilot", o.autopilot, "Let the autopilot tap start and steer");
  // Two separate flags rather than one shared value, so that giving both can be noticed and
  // refused after the parse.
  bool fullscreen = false, windowed = false;
  app.add_flag("--fullscreen", fullscreen,
               "Open the window full screen this session (the saved setting stays)");
  app.add_flag("--windowed", windowed,
               "Open a window, not full screen, this session (the saved setting stays)");
  std::vector<std::string> shots;
  app.add_option("--screenshot", shots, "Render frame FRAME to the PNG FILE, as FILE@FRAME (repeatable)");
  app.add_option("--replay", o.replay, "Play the recorded run FILE (in the window, or headless)");
  app.add_option("--verify-replay", o.verifyReplay,
                 "Replay FILE headless at full speed and check its score, end frame and digest");
  std::string server;
  auto* serverOpt = app.add_option("--server", server,
                                   "Leaderboard server, such as http://127.0.0.1:8787 (an empty URL: none)");
  app.add_option("--player", o.player,
                 "Sign in to the leaderboard server as NAME (its key pair kept beside the save)");
  app.add_flag("--verbose", o.verbose,
               "Print the game's log on stderr too (a window or the demo keeps it in a file)");
  app.add_option("--log", o.log,
                 "Log file (default $XDG_STATE_HOME/brakkalor/brakkalor.log in a window or the demo; "
                 "headless runs keep none unless named)");
  // The help names each value by what it is, not by the text it is first read as.
  constexpr std::pair<const char*, const char*> kValueNames[] = {{"--save", "PATH"},
                                                                 {"--seed", "N"},
                                                                 {"--scene", "NAME"},
                                                                 {"--frames", "N"},
                                                                 {"--dt", "S"},
                                                                 {"--data", "DIR"},
                                                                 {"--input", "FILE"},
                                                                 {"--trace", "FILE"},
                                                                 {"--width", "W"},
                                                                 {"--height", "H"},
                                                                 {"--clock", "TICKS"},
                                                                 {"--native-layer", "CMD"},
                                                                 {"--screenshot", "FILE@FRAME"},
                                                                 {"--replay", "FILE"},
                                                                 {"--verify-replay", "FILE"},
                                                                 {"--server", "URL"},
                                                                 {"--player", "NAME"},
                                                                 {"--log", "FILE"}};
  // get_option throws on a name that was never registered, and this runs outside the try block
  // below, so each name in the table needs its add_option above this loop.
  for (const auto& [name, value] : kValueNames) app.get_option(name)->type_name(value);
  // The release that packages carry, and the rules version that decides whether two runs compare.
  app.set_version_flag(
      "--version",
      std::string("brakkalor ") + kGameVersion + " (game rules " + std::to_string(kGameRulesVersion) + ")",
      "Print the game's version and its rules version, then exit");
  app.set_help_flag("-h,--help", "Print this help, then exit");
  app.footer(
      "Without --headless the game opens a window, or runs a headless demo where there is no display;\n"
      "either keeps its log in $XDG_STATE_HOME/brakkalor/brakkalor.log (~/.local/state/brakkalor/),\n"
      "the previous session's as brakkalor.log.1.\n"
      "The data comes from --data, else from the game's installed data, else from the source tree\n"
      "beside a build. Exit status: 0 after a clean stop, 1 when the data is broken or an output\n"
      "cannot be written, 2 on a bad argument.");
  // Fills `r` by reference and returns a copy of it, so a check can refuse and leave in one
  // statement.
  const auto bad = [&](const std::string& message) {
    r.exitCode = 2;
    r.message = message + "\n" + kUsage;
    return r;
  };
  try {
    // Help and version requests arrive as exceptions derived from CLI::ParseError. Their handlers
    // must stay ahead of the general one, or --help would end with status 2 and the usage line. As
    // the number checks come later, "--frames x --help" still prints the help.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    r.exitCode = 0;
    r.message = app.help();
    return r;
  } catch (const CLI::CallForVersion& e) {
    r.exitCode = 0;
    r.message = e.what();
    return r;
  } catch (const CLI::ParseError& e) {
    return bad(e.what());
  }

  // Frames stop short of 2^63 so that a count plus one never wraps in a caller.
  constexpr std::uint64_t kMaxFrames = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t n = 0;
  // An option converts to true when it appeared on the command line. `n` is shared by the checks
  // below, each of which reads it only after decimal() has succeeded.
  if (*seedOpt) {
    if (!decimal(seed, 0, std::numeric_limits<std::uint64_t>::max(), n))
      return bad("--seed: expected a whole number from 0 to 18446744073709551615, got \"" + seed + "\"");
    o.seed = n;
  }
  if (*framesOpt) {
    if (!decimal(frames, 0, kMaxFrames, n))
      return bad("--frames: expected a whole number from 0 to " + std::to_string(kMaxFrames) + ", got \"" +
                 frames + "\"");
    o.frames = n;
  }
  if (*dtOpt) {
    double v = 0;
    if (!seconds(dt, 0.0001, 1.0, v))
      return bad("--dt: expected seconds from 0.0001 to 1, got \"" + dt + "\"");
    // The range is tested on the double, before narrowing. The float nearest to 0.0001 lies
    // slightly below it, so the same test repeated on o.dt could refuse the lowest allowed value.
    o.dt = static_cast<float>(v);
  }
  if (*widthOpt) {
    if (!decimal(width, 64, 8192, n))
      return bad("--width: expected 64 to 8192 pixels, got \"" + width + "\"");
    o.width = static_cast<int>(n);
  }
  if (*heightOpt) {
    if (!decimal(height, 64, 8192, n))
      return bad("--height: expected 64 to 8192 pixels, got \"" + height + "\"");
    o.height = static_cast<int>(n);
  }
  if (*clockOpt) {
    if (!decimal(clock, 0, static_cast<std::uint64_t>(kLatestTicks), n))
      return bad("--clock: expected ticks from 0 to " + std::to_string(kLatestTicks) +
                 " (year 9999), got \"" + clock + "\"");
    o.clock = static_cast<Ticks>(n);
  }
  // With neither flag o.fullscreen is left untouched, whereas --windowed writes an explicit false.
  if (fullscreen || windowed) {
    if (fullscreen && windowed) return bad("--fullscreen and --windowed exclude each other");
    const char* given = fullscreen ? "--fullscreen" : "--windowed";
    if (o.headless) return bad(std::string(given) + " needs a window: it cannot be added to --headless");
    // Tested apart from o.headless because --verify-replay switches that on only further down;
    // this way the message names the option the user typed.
    if (!o.verifyReplay.empty())
      return bad(std::string(given) + " needs a window: --verify-replay runs headless");
    o.fullscreen = fullscreen;
  }
  if (!o.replay.empty() || !o.verifyReplay.empty()) {
    if (!o.replay.empty() && !o.verifyReplay.empty())
      return bad("--replay and --verify-replay exclude each other");
    if (!o.input.empty() || o.autopilot)
      return bad("a replay plays its recorded inputs: --input and --autopilot cannot be added to it");
    // Set here so that --verify-replay needs no --headless beside it.
    if (!o.verifyReplay.empty()) o.headless = true;
  }
  if (*serverOpt) {
    if (!server.empty() && server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
      return bad("--server: expected an http:// or https:// address, got \"" + server + "\"");
    o.server = server;
  }
  if (!o.player.empty()) {
    // The name is held to the rules in the server's own code, and the refusal text comes from
    // there too. An empty name skips the check and counts as no player.
    if (const server::NameCheck name = server::checkName(o.player); !name)
      return bad("--player: " + name.refusal);
  }
  for (const auto& shot : shots) {
    const auto at = shot.rfind('@');
    // Without the npos test, at + 1 would wrap to 0 and a bare "120" would be taken whole as the
    // frame number. A text ending in @ gives empty digits, which decimal() refuses.
    const std::string digits = at == std::string::npos ? std::string() : shot.substr(at + 1);
    if (at == std::string::npos || at == 0 || !decimal(digits, 0, kMaxFrames, n))
      return bad("--screenshot: expected FILE@FRAME, got \"" + shot + "\"");
    o.screenshots.push_back({shot.substr(0, at), n});
  }
  // exitCode still has its initial value here, which must be negative for main to go on to
  // runGame.
  return r;
}

}  // namespace brak
