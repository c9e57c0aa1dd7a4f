// Runs the game: picks the back ends, boots the first scene and drives the frames, headless or
// in a window, and prints the summary line on exit.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "backends/desktop/replay_file.h"

namespace brak {

// Headless runs start on this local date unless --clock says otherwise: 2026-06-01 12:00.
inline constexpr Ticks kHeadlessStartTicks = 639'159'120'000'000'000;

// The data folder: `given` when not empty, else data/ beside the executable, else the installed
// data (share/brakkalor/data beside the executable's bin/), else the source tree it was built from.
std::filesystem::path resolveDataDir(const std::string& given);

// Returns the process exit status: 0 after a clean stop, 1 when the game data is broken or a
// screenshot could not be written, 2 on a bad input script or trace file.
int runGame(const Options& options);

// What every session on one data folder reads and builds before it knows its run: the game data
// and the languages read and checked, every template and scene built from them, the clips'
// names and lengths (no samples: the session it serves is headless). A verifier makes it once
// and forks each replay's child from there, so that a child spends its time on the run alone.
class PreparedGame {
 public:
  // An error() when the data is broken: a session on it then reads the data itself and fails as
  // a session without a start does.
  static std::unique_ptr<PreparedGame> prepare(const std::string& dataDir);
  ~PreparedGame();
  PreparedGame(const PreparedGame&) = delete;
  PreparedGame& operator=(const PreparedGame&) = delete;

  const std::string& error() const;
  struct Parts;
  Parts& parts() { return *parts_; }

 private:
  PreparedGame();
  std::unique_ptr<Parts> parts_;
};

// As runGame(options), on `prepared`'s data folder whatever options.data says, started from
// `prepared`, which the session spends: its languages move into the session's world. A start
// serves one session (a forked child spends its own copy); a spent one or one with an error() is
// passed over, the session reading the data itself. `replay`, when given, is the file that
// --verify-replay names, already read: the session checks it as it would the file's.
int runGame(const Options& options, PreparedGame& prepared, std::optional<Replay> replay = std::nullopt);

}  // namespace brak
