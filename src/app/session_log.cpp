/*
 * Sends each line to stderr, the log file or a waiting list, under one mutex. Notes made before
 * the file is chosen wait in order, until openFile writes them out or withoutFile drops them.
 */
#include "app/session_log.h"

#include <cstdio>

namespace brak {

void SessionLog::toStderr(std::string_view line) {
  // A string_view need not end in a zero byte, so the length bounds the print.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void SessionLog::note(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (!quiet_ || verbose_ || fallback_) toStderr(line);
  if (file_.isOpen()) {
    file_.write(line);
  } else if (waiting_) {
    kept_.emplace_back(line);
  }
}

void SessionLog::tell(std::string_view line) {
  std::lock_guard lock(mutex_);
  // Unlike a note, a line told before the file opens is not kept for it.
  toStderr(line);
  if (file_.isOpen()) file_.write(line);
}

void SessionLog::openFile(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  std::string why;
  if (!file_.open(path, why)) {
    // Without quiet_, note already prints everything, so no fallback is needed.
    fallback_ = quiet_;
    toStderr("brakkalor: the log cannot be kept (" + why + "); its lines go to stderr");
    // What was noted before shows now, in order; with --verbose it has shown already.
    if (quiet_ && !verbose_)
      for (const std::string& line : kept_) toStderr(line);
  } else {
    for (const std::string& line : kept_) file_.write(line);
  }
  waiting_ = false;
  kept_.clear();
  kept_.shrink_to_fit();
}

void SessionLog::withoutFile() {
  std::lock_guard lock(mutex_);
  waiting_ = false;
  kept_.clear();
  kept_.shrink_to_fit();
}

std::filesystem::path SessionLog::filePath() const {
  std::lock_guard lock(mutex_);
  return file_.isOpen() ? file_.path() : std::filesystem::path();
}

}  // namespace brak
