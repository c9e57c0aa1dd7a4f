// The command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace brak {

struct Options {
  bool headless = false;
  std::string save;  // empty: the default save file
  std::uint64_t seed = 1;
  std::string scene = "MainMenu";
  std::optional<std::uint64_t> frames;  // 3600 when headless, unlimited in a window
  float dt = 1.0f / 60.0f;              // headless frame time, seconds
  std::string data;                     // empty: beside the executable, then the source tree
  std::string input;
  std::string trace;
  int width = 1280;
  int height = 720;
  std::optional<Ticks> clock;  // headless start date in local ticks
  std::string nativeLayer;     // empty: the desktop stand-in; else a command run as a child
  bool autopilot = false;      // the autopilot plays (soak tests, benchmarks, attract mode)
  // --fullscreen (true) or --windowed (false): how the window opens this session, whatever the
  // saved "Fullscreen" says; unset: as saved.
  std::optional<bool> fullscreen;
  struct Screenshot {
    std::string file;  // PNG
    std::uint64_t frame = 0;
  };
  std::vector<Screenshot> screenshots;  // --screenshot FILE@FRAME, repeatable
  // Replays: play a recorded run (in the window or headless), or check it headless at full speed.
  std::string replay;
  std::string verifyReplay;
  // A player's session writes its log to a file and keeps the terminal quiet: --verbose prints
  // the log on stderr as well, --log names the file (headless runs keep one only when named).
  // The leaderboard server (--server URL, else LEADERBOARD_SERVER of data/settings.json; none by
  // default) and the name a scripted session signs in with (--player NAME).
  std::optional<std::string> server;
  std::string player;
  bool verbose = false;
  std::string log;  // empty: $XDG_STATE_HOME/brakkalor/brakkalor.log in a player's session
};

struct ParsedOptions {
  Options options;
  int exitCode = -1;    // -1: go on; otherwise stop with this status
  std::string message;  // usage or error text for stderr (or help for stdout)
};

ParsedOptions parseOptions(int argc, const char* const* argv);

}  // namespace brak
