// Runs the game: picks the back ends, boots the first scene and drives the frames, headless or
// in a window, and prints the summary line on exit.
#pragma once

#include <filesystem>
#include <string>

#include "app/options.h"

namespace brak {

// Headless runs start on this local date unless --clock says otherwise: 2026-06-01 12:00.
inline constexpr Ticks kHeadlessStartTicks = 639'159'120'000'000'000;

// The data folder: `given` when not empty, else data/ beside the executable, else the installed
// data (share/brakkalor/data beside the executable's bin/), else the source tree it was built from.
std::filesystem::path resolveDataDir(const std::string& given);

// Returns the process exit status: 0 after a clean stop, 1 when the game data is broken or a
// screenshot could not be written, 2 on a bad input script or trace file.
int runGame(const Options& options);

}  // namespace brak
