// Where the game keeps its files when no path is given. The saved state: the user's XDG data
// folder, $XDG_DATA_HOME/brakkalor/saved_state.db, else $HOME/.local/share/brakkalor/saved_state.db.
// Also what a save path may name, and the lock that keeps a second session off a save.
#pragma once

#include <string>

namespace brak {

// Reads XDG_DATA_HOME and HOME from the environment.
std::string defaultSavePath();

// The same rule with the two variables passed in, nullptr meaning unset. A value that is empty
// or not an absolute path counts as unset (XDG asks for relative paths to be ignored, and a
// relative HOME would make the save move with the working folder). With neither usable the
// save sits in the working folder as "./saved_state.db".
std::string savePathFor(const char* xdgDataHome, const char* home);

// The folder for files the game can make again (the synthesised sounds):
// $XDG_CACHE_HOME/brakkalor, else $HOME/.cache/brakkalor, by the same rule for unusable values;
// with neither, "./brakkalor-cache".
std::string defaultCacheDir();
std::string cacheDirFor(const char* xdgCacheHome, const char* home);

// The folder for what the game leaves for the player to read (its log): $XDG_STATE_HOME/brakkalor,
// else $HOME/.local/state/brakkalor, by the same rule for unusable values; with neither,
// "./brakkalor-state".
std::string defaultStateDir();
std::string stateDirFor(const char* xdgStateHome, const char* home);

// Why the save file `path` cannot be used as one, or an empty string when it can: the path and
// the files SQLite keeps beside it (-wal, -shm, -journal) must each be a regular file or absent.
// A FIFO would stop the game in its first read for ever, a device or a folder is no save. Looks
// with stat only, so that it never blocks.
std::string saveFileRefusal(const std::string& path);

// One session's hold on a save: an exclusive flock on the lock file beside it (<save>.lock), held
// until the object goes. Two sessions writing one save would each keep their own counts and write
// over each other's. The kernel lets the lock go when the process ends, however it ends, and a
// program the game starts does not inherit it.
class SaveLock {
 public:
  // Tries once, without waiting. The lock file and its folder are made when missing.
  explicit SaveLock(const std::string& savePath);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Another process holds the lock: a game is running on this save.
  bool heldElsewhere() const { return heldElsewhere_; }
  // Not empty when the lock could not be taken for another reason (a folder that cannot be
  // written); the session goes on without it.
  const std::string& problem() const { return problem_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool heldElsewhere_ = false;
  std::string problem_;
};

}  // namespace brak
