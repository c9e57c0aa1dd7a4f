#include "backends/desktop/replay_shelf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/log.h"

namespace brak {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kBestPrefix = "best-";
constexpr std::string_view kReplaySuffix = ".jsonl";

// A level name makes a file name only when it is plain letters and digits.
bool plainName(std::string_view s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
}

// The number of a "run-<number>.jsonl", or -1.
long long runNumber(const std::string& name) {
  if (name.size() <= kRunPrefix.size() + kReplaySuffix.size() || !name.starts_with(kRunPrefix) ||
      !name.ends_with(kReplaySuffix))
    return -1;
  const std::string digits =
      name.substr(kRunPrefix.size(), name.size() - kRunPrefix.size() - kReplaySuffix.size());
  if (digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(digits);
}

bool isBest(const std::string& name) {
  return name.starts_with(kBestPrefix) && name.ends_with(kReplaySuffix);
}

struct Kept {
  fs::path path;
  long long run = -1;  // -1 for a best
  std::uintmax_t bytes = 0;
  fs::file_time_type written;
};

std::vector<Kept> listKept(const fs::path& dir) {
  std::vector<Kept> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    const long long run = runNumber(name);
    if (run < 0 && !isBest(name)) continue;
    Kept k{it->path(), run, it->file_size(ec), it->last_write_time(ec)};
    if (!ec) out.push_back(std::move(k));
  }
  return out;
}

// Writes through a temporary file and a rename, so that a reader never sees half a replay.
bool writeWhole(const fs::path& path, std::string_view text) {
  const fs::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) fs::remove(part, ec);
  return !ec;
}

}  // namespace

fs::path ReplayShelf::besideSave(const std::string& savePath) {
  return fs::path(savePath).parent_path() / "replays";
}

bool ReplayShelf::keep(std::string_view level, std::string_view text, bool best) {
  if (!plainName(level)) {
    logLine("replays: no replay kept for the level \"" + std::string(level) + "\"");
    return false;
  }
  std::error_code ec;
  fs::create_directories(dir_, ec);
  long long next = 1;
  for (const Kept& k : listKept(dir_)) next = std::max(next, k.run + 1);
  char number[24];  // any long long
  std::snprintf(number, sizeof number, "%06lld", next);
  const fs::path run = dir_ / (std::string(kRunPrefix) + number + std::string(kReplaySuffix));
  const fs::path bestPath =
      dir_ / (std::string(kBestPrefix) + std::string(level) + std::string(kReplaySuffix));
  if (!writeWhole(run, text) || (best && !writeWhole(bestPath, text))) {
    logLine("replays: cannot write the run's replay in " + dir_.string());
    return false;
  }
  prune(best ? bestPath : fs::path());
  return true;
}

void ReplayShelf::prune(const fs::path& keepBest) {
  std::vector<Kept> kept = listKept(dir_);
  std::vector<Kept> runs, bests;
  for (auto& k : kept) (k.run >= 0 ? runs : bests).push_back(k);
  std::sort(runs.begin(), runs.end(), [](const Kept& a, const Kept& b) { return a.run < b.run; });
  std::sort(bests.begin(), bests.end(), [](const Kept& a, const Kept& b) { return a.written < b.written; });
  std::uintmax_t total = 0;
  for (const auto& k : kept) total += k.bytes;
  std::error_code ec;
  std::size_t drop = runs.size() > kLastRuns ? runs.size() - kLastRuns : 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i >= drop && total <= kMaxTotalBytes) break;
    if (fs::remove(runs[i].path, ec)) total -= runs[i].bytes;
  }
  for (const auto& b : bests) {
    if (total <= kMaxTotalBytes) break;
    if (b.path == keepBest) continue;
    if (fs::remove(b.path, ec)) total -= b.bytes;
  }
}

fs::path ReplayShelf::bestOf(std::string_view level) const {
  if (!plainName(level)) return {};
  const fs::path p = dir_ / (std::string(kBestPrefix) + std::string(level) + std::string(kReplaySuffix));
  std::error_code ec;
  return fs::is_regular_file(p, ec) ? p : fs::path();
}

int ReplayShelf::removeAll() {
  int removed = 0;
  std::error_code ec;
  for (const Kept& k : listKept(dir_))
    if (fs::remove(k.path, ec)) ++removed;
  return removed;
}

std::uintmax_t ReplayShelf::totalBytes() const {
  std::uintmax_t total = 0;
  for (const auto& k : listKept(dir_)) total += k.bytes;
  return total;
}

}  // namespace brak
