// The replays kept in the data folder beside the save, in replays/: the best run of each level
// ("best-<Level>.jsonl") and the last runs ("run-<number>.jsonl", numbered upward), never more
// than kMaxTotalBytes in all. When a new run would pass the cap, the oldest of the last runs go
// first; a level's best goes only when the bests alone pass it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace brak {

class ReplayShelf {
 public:
  static constexpr std::size_t kLastRuns = 20;
  static constexpr std::uintmax_t kMaxTotalBytes = 2u << 20;  // 2 MiB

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

 private:
  void prune(const std::filesystem::path& keepBest);

  std::filesystem::path dir_;
};

}  // namespace brak
