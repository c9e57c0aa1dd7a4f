/*
 * Turns environment values into the paths of the save, cache and state folders, checks what a save
 * path names, and takes the lock beside a save. The path functions only build strings and touch no
 * disk; the check only looks. SaveLock's constructor is the one place that creates anything, and
 * its outcome is read afterwards through heldElsewhere() and problem().
 */
#include "backends/desktop/save_path.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace brak {
namespace {

bool usable(const char* dir) { return dir != nullptr && dir[0] == '/'; }

}  // namespace

// With xdgDataHome "data" and home "/home/u", the first fails the leading-slash test and the
// result is "/home/u/.local/share/brakkalor/saved_state.db".
std::string savePathFor(const char* xdgDataHome, const char* home) {
  namespace fs = std::filesystem;
  if (usable(xdgDataHome)) return (fs::path(xdgDataHome) / "brakkalor" / "saved_state.db").string();
  if (usable(home)) return (fs::path(home) / ".local" / "share" / "brakkalor" / "saved_state.db").string();
  return "./saved_state.db";
}

std::string cacheDirFor(const char* xdgCacheHome, const char* home) {
  namespace fs = std::filesystem;
  if (usable(xdgCacheHome)) return (fs::path(xdgCacheHome) / "brakkalor").string();
  if (usable(home)) return (fs::path(home) / ".cache" / "brakkalor").string();
  return "./brakkalor-cache";
}

std::string stateDirFor(const char* xdgStateHome, const char* home) {
  namespace fs = std::filesystem;
  if (usable(xdgStateHome)) return (fs::path(xdgStateHome) / "brakkalor").string();
  if (usable(home)) return (fs::path(home) / ".local" / "state" / "brakkalor").string();
  return "./brakkalor-state";
}

std::string defaultStateDir() { return stateDirFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

std::string defaultCacheDir() { return cacheDirFor(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")); }

std::string defaultSavePath() { return savePathFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

// Stops at the first name that fails: a folder at "a.db-wal" gives "a.db-wal is a folder, not a
// regular file".
std::string saveFileRefusal(const std::string& path) {
  for (const char* side : {"", "-wal", "-shm", "-journal"}) {
    const std::string name = path + side;
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes and a dangling one counts as
    // absent.
    if (::stat(name.c_str(), &st) != 0) continue;  // absent, or unreachable: opening says why
    if (S_ISREG(st.st_mode)) continue;
    const char* what = S_ISFIFO(st.st_mode)                         ? "a FIFO"
                       : S_ISDIR(st.st_mode)                        ? "a folder"
                       : S_ISSOCK(st.st_mode)                       ? "a socket"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "not a file";
    return name + " is " + what + ", not a regular file";
  }
  return {};
}

SaveLock::SaveLock(const std::string& savePath) : path_(savePath + ".lock") {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  // The error code is not looked at: if the folder is still missing, the open below fails and
  // fills problem_.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // O_NONBLOCK: a FIFO put where the lock file belongs must not stop the game in open().
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  // A folder that cannot be written may still hold a lock file from a session that could.
  if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd_ = ::open(path_.c_str(), O_RDONLY | kFlags);
  if (fd_ < 0) {
    problem_ = "cannot open " + path_ + ": " + std::strerror(errno);
    return;
  }
  int rc;
  // A signal can interrupt flock before it decides, so only EINTR tries again; a lock held
  // elsewhere ends the loop at once.
  while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) return;
  if (errno == EWOULDBLOCK) {
    heldElsewhere_ = true;
  } else {
    problem_ = "cannot lock " + path_ + ": " + std::strerror(errno);
  }
  ::close(fd_);
  // From here fd_ >= 0 means the lock is held, which the destructor relies on.
  fd_ = -1;
}

SaveLock::~SaveLock() {
  // The lock file itself stays on disk: were it deleted, one session could hold the old file while
  // another locked a new one of the same name.
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor lets the lock go
}

}  // namespace brak
