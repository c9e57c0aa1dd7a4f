#include "backends/desktop/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace brak {
namespace {

// Writes the pieces whole, going on after an interrupted or partial write; false on an error
// (a full disk), which drops the rest of the line.
bool writeLogParts(int fd, iovec* parts, int count) {
  while (count > 0) {
    const ssize_t n = ::writev(fd, parts, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    auto left = static_cast<std::size_t>(n);
    while (count > 0 && left >= parts->iov_len) {
      left -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + left;
      parts->iov_len -= left;
    }
  }
  return true;
}

}  // namespace

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LogFile::open(const std::filesystem::path& path, std::string& why, std::uint64_t capBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      why = "cannot make the folder " + folder.string() + ": " + ec.message();
      return false;
    }
  }
  // Only a regular file is a log to keep: a folder or a FIFO left under the name is not moved.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      why = path.string() + " is not a regular file";
      return false;
    }
    const std::string previous = path.string() + ".1";
    if (::rename(path.c_str(), previous.c_str()) != 0) {
      why = "cannot move the previous log to " + previous + ": " + std::strerror(errno);
      return false;
    }
  }
  // A new file: a link or a FIFO made under the name in between is not followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    why = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  path_ = path;
  cap_ = capBytes;
  written_ = 0;
  cut_ = false;
  return true;
}

void LogFile::write(std::string_view line) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  std::size_t stampBytes = 0;
  if (::localtime_r(&now, &local))
    stampBytes = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
  char newline = '\n';

  std::lock_guard lock(mutex_);
  if (fd_ < 0 || cut_) return;
  const std::uint64_t bytes = stampBytes + line.size() + 1;
  if (written_ + bytes > cap_) {
    // The note goes out whatever room is left: the file passes the cap by that one line at most.
    cut_ = true;
    char note[160];
    const int n = std::snprintf(note, sizeof note,
                                "log: this session's log reached %llu KiB; its later lines are not kept\n",
                                static_cast<unsigned long long>(cap_ >> 10));
    iovec parts[] = {{stamp, stampBytes}, {note, n > 0 ? static_cast<std::size_t>(n) : 0}};
    writeLogParts(fd_, parts, 2);
    return;
  }
  iovec parts[] = {{stamp, stampBytes}, {const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
  if (writeLogParts(fd_, parts, 3)) written_ += bytes;
}

}  // namespace brak
