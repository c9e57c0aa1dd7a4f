// The log file of a player's session: what the game logs goes there instead of the terminal a
// desktop launcher has none of. One file per session, the previous session's kept beside it as
// `<name>.1`, and each bounded, so that a session that logs without end cannot fill the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace brak {

class LogFile {
 public:
  // A session's log stops growing here, bytes; one last line then says it was cut.
  static constexpr std::uint64_t kDefaultCapBytes = 4u << 20;

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Starts this session's log at `path`, making its folder: a log already there (the previous
  // session's) moves to `<path>.1`, over an older one. False, with the reason in `why`, when the
  // file cannot be made or written (a previous log may have moved to `<path>.1` by then; no line
  // of it is lost).
  bool open(const std::filesystem::path& path, std::string& why, std::uint64_t capBytes = kDefaultCapBytes);
  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }

  // Appends one line, stamped with the local time (`2026-06-01 12:00:03 `). Each line goes out in
  // one write, so a crash loses nothing written before it; writing allocates nothing. Safe to call
  // from any thread.
  void write(std::string_view line);

  // Whether the cap was reached and later lines are dropped.
  bool cut() const { return cut_; }

 private:
  std::mutex mutex_;
  int fd_ = -1;
  std::filesystem::path path_;
  std::uint64_t cap_ = kDefaultCapBytes;
  std::uint64_t written_ = 0;  // bytes this session
  bool cut_ = false;
};

}  // namespace brak
