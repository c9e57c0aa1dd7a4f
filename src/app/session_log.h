// Where a session's lines go. A headless run writes them all to stderr, as tools and tests read
// them. A player's session (a window, or the demo where none opens) keeps the terminal quiet: the
// game's log lines and the game's own notes go to the log file, and only what the player must read
// there (an error that stops the game, the demo's account of itself) goes to stderr as well.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backends/desktop/log_file.h"

namespace brak {

class SessionLog {
 public:
  // `quiet`: a player's session, whose notes wait for the log file; `verbose`: they go to stderr
  // too, as a headless run's do.
  SessionLog(bool quiet, bool verbose) : quiet_(quiet), verbose_(verbose) {}

  // A log line or a note of the game's ("brakkalor: data from ..."). Headless: stderr. Quiet: the
  // log file, and stderr as well with --verbose. Until openFile or withoutFile, notes are kept in
  // memory for the file.
  void note(std::string_view line);
  // A line for the player's terminal: stderr whatever the mode, and the log file once it is open.
  void tell(std::string_view line);

  // Starts the log file at `path` and writes the notes kept so far into it. A file that cannot be
  // made says so in one line on stderr, and the notes go to stderr from then on.
  void openFile(const std::filesystem::path& path);
  // The session keeps no file (a headless run without --log): nothing more waits for one.
  void withoutFile();
  // The file the lines go to; empty while there is none.
  std::filesystem::path filePath() const;

 private:
  void toStderr(std::string_view line);

  mutable std::mutex mutex_;
  const bool quiet_;
  const bool verbose_;
  bool waiting_ = true;    // notes are kept until the file is chosen
  bool fallback_ = false;  // the file could not be made: notes go to stderr
  std::vector<std::string> kept_;
  LogFile file_;
};

}  // namespace brak
