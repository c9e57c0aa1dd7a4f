// Sections: names, writing a file, the shelf in memory.
#include "backends/desktop/replay_shelf.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/log.h"

namespace brak {
namespace fs = std::filesystem;
namespace {

// Keeps the replays of finished runs as files in one folder: numbered run files, plus one best
// file per level. The list kept_ mirrors that folder; list() fills it from disk once, and later
// writes and removals update both sides. keep() is the main path: it picks the next run number,
// writes the run, copies it to the level's best file when asked, then lets prune() bring the shelf
// back towards its limits.
constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kBestPrefix = "best-";
constexpr std::string_view kReplaySuffix = ".jsonl";
// Twelve digits fit in 64 bits with room to spare, so a name that passes this limit cannot
// overflow when parsed.
constexpr std::size_t kMaxRunDigits = 12;

// ---- names ------------------------------------------------------------------------------------

// A level name makes a file name only when it is plain letters and digits.
bool plainName(std::string_view s) {
  // A slash or a dot in the level would let the file name point outside the folder. The cast
  // matters because isalnum is undefined for negative char values.
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
}

bool isBest(std::string_view name) {
  return name.size() > kBestPrefix.size() + kReplaySuffix.size() && name.starts_with(kBestPrefix) &&
         name.ends_with(kReplaySuffix);
}

std::string bestName(std::string_view level) {
  return std::string(kBestPrefix) + std::string(level) + std::string(kReplaySuffix);
}

// Pads to six digits, so 42 gives run-000042.jsonl; a longer number simply takes more digits.
std::string runName(std::uint64_t n) {
  char number[24];  // any 64-bit number
  std::snprintf(number, sizeof number, "%06llu", static_cast<unsigned long long>(n));
  return std::string(kRunPrefix) + number + std::string(kReplaySuffix);
}

// ---- writing a file ---------------------------------------------------------------------------

bool writeAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // One call may take only part of the text, so the next one resumes at done. A signal that
    // interrupts the call before any byte went out is no failure.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Returns 0 for anything that is not a run's name, so run numbers start at 1 and 0 marks a best
// file in kept_. For run-000042.jsonl the prefix and suffix are cut off and 000042 reads as 42.
std::uint64_t ReplayShelf::runNumber(std::string_view name) {
  if (name.size() <= kRunPrefix.size() + kReplaySuffix.size() || !name.starts_with(kRunPrefix) ||
      !name.ends_with(kReplaySuffix))
    return 0;
  const std::string_view digits =
      name.substr(kRunPrefix.size(), name.size() - kRunPrefix.size() - kReplaySuffix.size());
  if (digits.size() > kMaxRunDigits || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  std::uint64_t n = 0;
  const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (err != std::errc() || end != digits.data() + digits.size() || n > kMaxRunNumber) return 0;
  return n;
}

// Writes through a temporary file and a rename, so that a reader never sees half a replay. The
// temporary file gets a fresh name (mkstemp opens it with O_CREAT | O_EXCL), so that nothing
// already in the folder, a symbolic link least of all, is ever written through.
bool ReplayShelf::write(const std::string& name, std::string_view text) {
  // The temporary file lies in the same folder because a rename replaces a file in one step only
  // within one file system. Its leading dot makes list() pass over one left behind by a crash.
  std::string part = (dir_ / ("." + name + ".XXXXXX")).string();
  const int fd = ::mkostemp(part.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text);
  // Closing can report a write error that came late, so the rename waits for its result.
  const bool closed = ::close(fd) == 0;
  std::error_code ec;
  if (written && closed) fs::rename(part, dir_ / name, ec);
  if (!written || !closed || ec) {
    fs::remove(part, ec);
    return false;
  }
  return true;
}

// ---- the shelf in memory ----------------------------------------------------------------------

fs::path ReplayShelf::besideSave(const std::string& savePath) {
  // A save path of data/save gives data/replays; a bare file name gives replays in the working
  // directory.
  return fs::path(savePath).parent_path() / "replays";
}

void ReplayShelf::list() const {
  if (listed_) return;
  // Set before the scan, so a folder that does not exist yet counts as an empty shelf and is not
  // scanned again.
  listed_ = true;
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::uint64_t run = runNumber(name);
    if (run == 0 && !isBest(name)) continue;
    // Only the regular files the game writes: a link or a folder of that name is not a replay.
    std::error_code fileEc;
    if (it->symlink_status(fileEc).type() != fs::file_type::regular) continue;
    Kept k{name, run, it->file_size(fileEc), it->last_write_time(fileEc)};
    if (!fileEc) kept_.push_back(std::move(k));
  }
}

// The kept runs numbered again from 1, oldest first, once the numbers reach their end.
void ReplayShelf::renumber() {
  std::vector<Kept*> runs;
  for (Kept& k : kept_)
    if (k.run > 0) runs.push_back(&k);
  // Going from the lowest number up, a run moves to a number no higher than its own, so it does
  // not land on one still waiting: 5, 8, 9 become 1, 2, 3.
  std::sort(runs.begin(), runs.end(), [](const Kept* a, const Kept* b) { return a->run < b->run; });
  std::uint64_t n = 0;
  for (Kept* k : runs) {
    const std::string to = runName(++n);
    std::error_code ec;
    if (to != k->name) fs::rename(dir_ / k->name, dir_ / to, ec);
    if (ec) {
      k->run = 0;  // left out of the numbering, and dropped below
      continue;
    }
    k->name = to;
    k->run = n;
  }
  std::erase_if(kept_, [](const Kept& k) { return k.run == 0 && !isBest(k.name); });
  logLine("replays: the run numbers reached " + std::to_string(kMaxRunNumber) + "; the " + std::to_string(n) +
          " kept runs are numbered from 1 again");
}

bool ReplayShelf::keep(std::string_view level, std::string_view text, bool best) {
  if (!plainName(level)) {
    logLine("replays: no replay kept for the level \"" + std::string(level) + "\"");
    return false;
  }
  // The list must be filled before a number is chosen; otherwise numbering would start at 1 and
  // the rename would replace an older run.
  list();
  std::error_code ec;
  fs::create_directories(dir_, ec);
  // Searches for the highest number, since kept_ follows the folder's order, not the runs'.
  const auto last = [this] {
    std::uint64_t n = 0;
    for (const Kept& k : kept_) n = std::max(n, k.run);
    return n;
  };
  if (last() >= kMaxRunNumber) renumber();
  const std::uint64_t next = last() + 1;
  const std::string run = runName(next);
  const std::string bestFile = bestName(level);
  const bool runWritten = write(run, text);
  if (runWritten) {
    std::erase_if(kept_, [&](const Kept& k) { return k.name == run; });
    kept_.push_back({run, next, text.size(), fs::file_time_type::clock::now()});
  }
  const bool bestWritten = runWritten && best && write(bestFile, text);
  if (bestWritten) {
    // The rename has replaced the level's earlier best, so its old entry goes too, or its bytes
    // would be counted twice.
    std::erase_if(kept_, [&](const Kept& k) { return k.name == bestFile; });
    kept_.push_back({bestFile, 0, text.size(), fs::file_time_type::clock::now()});
  }
  if (!runWritten || (best && !bestWritten)) {
    logLine("replays: cannot write the run's replay in " + dir_.string());
    return false;
  }
  prune(best ? bestFile : std::string());
  return true;
}

void ReplayShelf::prune(const std::string& keepBest) {
  std::vector<const Kept*> runs, bests;
  std::uintmax_t total = 0;
  for (const Kept& k : kept_) {
    (k.run > 0 ? runs : bests).push_back(&k);
    total += k.bytes;
  }
  std::sort(runs.begin(), runs.end(), [](const Kept* a, const Kept* b) { return a->run < b->run; });
  std::sort(bests.begin(), bests.end(), [](const Kept* a, const Kept* b) { return a->written < b->written; });
  std::vector<std::string> gone;
  // Names are only collected here, because runs and bests point into kept_ and erasing now would
  // invalidate them. A file that cannot be removed keeps its entry and its bytes in the total.
  const auto drop = [&](const Kept& k) {
    std::error_code ec;
    fs::remove(dir_ / k.name, ec);  // a file already gone is gone
    if (ec) return;
    total -= k.bytes;
    gone.push_back(k.name);
  };
  // The test keeps the unsigned subtraction from wrapping. With 12 runs and a limit of 10, the two
  // oldest go whatever their size; further ones go only while the total is too large.
  const std::size_t over = runs.size() > kLastRuns ? runs.size() - kLastRuns : 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i >= over && total <= kMaxTotalBytes) break;
    drop(*runs[i]);
  }
  // Bests are given up only after the runs, longest unwritten first. The one just written is
  // spared even if the total stays above the limit.
  for (const Kept* b : bests) {
    if (total <= kMaxTotalBytes) break;
    if (b->name != keepBest) drop(*b);
  }
  std::erase_if(kept_,
                [&](const Kept& k) { return std::find(gone.begin(), gone.end(), k.name) != gone.end(); });
}

fs::path ReplayShelf::bestOf(std::string_view level) const {
  if (!plainName(level)) return {};
  list();
  const std::string name = bestName(level);
  for (const Kept& k : kept_)
    if (k.name == name) return dir_ / name;
  return {};
}

int ReplayShelf::removeAll() {
  list();
  int removed = 0;
  std::error_code ec;
  // Only listed files are deleted, so anything else in the folder stays. A file already missing is
  // not counted.
  for (const Kept& k : kept_)
    if (fs::remove(dir_ / k.name, ec)) ++removed;
  kept_.clear();
  return removed;
}

std::uintmax_t ReplayShelf::totalBytes() const {
  list();
  std::uintmax_t total = 0;
  for (const Kept& k : kept_) total += k.bytes;
  return total;
}

}  // namespace brak
