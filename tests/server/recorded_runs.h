// Runs recorded by the real game binary for the server's tests, and replays edited after
// recording.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/desktop/sqlite_store.h"
#include "platform/clock.h"
#include "scenarios/game_process.h"

namespace brak::test {

// A City run played by the game binary from a save of its own (a learner's, with the slow game
// speed on, when `learner`): the replay it left.
inline std::string recordRun(const ScratchDir& dir, const std::string& tag, const std::string& script,
                             const std::vector<std::string>& extra = {}, bool learner = false, int seed = 3) {
  const std::filesystem::path folder = dir.path() / tag;
  std::filesystem::create_directories(folder);
  if (learner) {
    ManualClock clock(0);
    SqliteStore::open((folder / "save.db").string(), clock)->setInt("SlowGameSpeed", 1);
  }
  std::ofstream((folder / "input.txt").string()) << script;
  std::vector<std::string> args{"--headless",
                                "--save",
                                (folder / "save.db").string(),
                                "--seed",
                                std::to_string(seed),
                                "--scene",
                                "City",
                                "--input",
                                (folder / "input.txt").string(),
                                "--frames",
                                "6000"};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto played = runGame(dir, args);
  EXPECT_EQ(played.status, 0) << played.err;
  return readText(folder / "replays" / "run-000001.jsonl");
}

// `text` with its first `from` replaced by `to` (a test fails when there is none).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace brak::test
