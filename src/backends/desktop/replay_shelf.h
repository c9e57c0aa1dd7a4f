// The replays kept in the data folder beside the save, in replays/: the best run of each level
// ("best-<Level>.jsonl") and the last runs ("run-<number>.jsonl", numbered upward), never more
// than kMaxTotalBytes in all. When a new run would pass the cap, the oldest of the last runs go
// first; a level's best goes only when the bests alone pass it.
//
// The folder is listed once, on first use, and the shelf is kept in memory from then on (updated
// as runs are written and pruned): a folder that also holds many other files costs one listing a
// session, not one a finished run. Files are written through a temporary file of a fresh name
// (never one that already exists, never through a symbolic link) and a rename.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brak {

class ReplayShelf {
 public:
  static constexpr std::size_t kLastRuns = 20;
  static constexpr std::uintmax_t kMaxTotalBytes = 2u << 20;  // 2 MiB
  // Run numbers run from 1 to this (at most 12 digits); a name with another number is not the
  // game's and is left alone. Past it, the kept runs are numbered again from 1.
  static constexpr std::uint64_t kMaxRunNumber = 999'999'999'999;

  explicit ReplayShelf(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // The folder beside the save file at `savePath`.
  static std::filesystem::path besideSave(const std::string& savePath);

  // Keeps the replay `text` of a finished run on `level` as the newest of the last runs, and as
  // the level's best when `best`. False (with one log line) when it could not be written.
  bool keep(std::string_view level, std::string_view text, bool best);
  // The kept best run of `level`, or an empty path.
  std::filesystem::path bestOf(std::string_view level) const;
  // Deletes every replay kept, bests and last runs; the next run is numbered 1 again. Returns how
  // many files went.
  int removeAll();
  // The bytes of every replay kept.
  std::uintmax_t totalBytes() const;
  const std::filesystem::path& dir() const { return dir_; }

  // The number of a "run-<number>.jsonl" name, or 0 when the name is not one the game writes.
  static std::uint64_t runNumber(std::string_view name);

 private:
  struct Kept {
    std::string name;
    std::uint64_t run = 0;  // 0 for a best
    std::uintmax_t bytes = 0;
    std::filesystem::file_time_type written;
  };
  void list() const;
  bool write(const std::string& name, std::string_view text);
  void renumber();
  void prune(const std::string& keepBest);

  std::filesystem::path dir_;
  mutable bool listed_ = false;
  mutable std::vector<Kept> kept_;
};

}  // namespace brak
