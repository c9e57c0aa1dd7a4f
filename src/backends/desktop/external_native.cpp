#include "backends/desktop/external_native.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/log.h"

extern char** environ;

namespace brak {
namespace {

constexpr int kWriteWaitMs = 200;          // how long a message may wait for the child to read
constexpr int kExitWaitMs = 500;           // how long the child has to exit, at each stage
constexpr std::size_t kLoggedChars = 200;  // of a rejected line, in the log

std::string shortened(const std::string& s) {
  return s.size() <= kLoggedChars ? s : s.substr(0, kLoggedChars) + "...";
}

// The file that execvp would run for `name`: `name` itself when it holds a '/', else the first
// executable file of that name on PATH. Empty when there is none.
std::string findProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* env = std::getenv("PATH");
  const std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    const std::string dir = end > start ? path.substr(start, end - start) : ".";
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// True while any process of the group `group` is alive.
bool groupAlive(pid_t group) { return ::kill(-group, 0) == 0 || errno == EPERM; }

// Waits up to `ms` for the whole group to be gone, reaping its leader `pid` on the way.
bool waitGroup(pid_t pid, int ms, bool& reaped, int* status) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (!reaped) {
      const pid_t r = ::waitpid(pid, status, WNOHANG);
      if (r == pid || (r < 0 && errno == ECHILD)) reaped = true;
    }
    if (reaped && !groupAlive(pid)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    ::usleep(5000);
  }
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Waits up to `ms` for the child to exit; true once it has been reaped.
bool waitExit(pid_t pid, int ms, int* status) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const pid_t r = ::waitpid(pid, status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    ::usleep(5000);
  }
}

// The watchdog: a small process of its own that ends the layer's group should the game die
// without ending it (SIGKILL, a crash), since the kernel's parent-death signal reaches only the
// layer itself and not what the layer started. It waits on a pipe whose only writer is the game:
// a byte means the game ended the group itself; the end of the pipe means the game is gone. Runs
// between fork and _exit, so it makes plain system calls only.
[[noreturn]] void watchGroup(int fromGame, pid_t group) {
  ::setpgid(0, 0);  // out of the game's group: a Ctrl-C or a kill of that group must not end it first
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  // Nothing of the game's stays open here: its output, the layer's pipes, the save.
  if (fromGame > 0) ::syscall(SYS_close_range, 0u, static_cast<unsigned>(fromGame - 1), 0);
  ::syscall(SYS_close_range, static_cast<unsigned>(fromGame + 1), ~0u, 0);
  char byte = 0;
  ssize_t n;
  do {
    n = ::read(fromGame, &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) ::_exit(0);
  if (::kill(-group, SIGTERM) == 0) {
    const timespec step{0, 5'000'000};  // 5 ms
    for (int waited = 0; waited < kExitWaitMs && ::kill(-group, 0) == 0; waited += 5)
      ::nanosleep(&step, nullptr);
    ::kill(-group, SIGKILL);
  }
  ::_exit(0);
}

}  // namespace

std::optional<std::vector<std::string>> ExternalNative::splitCommand(std::string_view command) {
  std::vector<std::string> args;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) args.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const std::size_t end = command.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(command.substr(i + 1, end - i - 1));
      i = end;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < command.size() && command[j] != '"'; ++j) {
        if (command[j] == '\\' && j + 1 < command.size() && (command[j + 1] == '"' || command[j + 1] == '\\'))
          ++j;
        word += command[j];
      }
      if (j >= command.size()) return std::nullopt;
      i = j;
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else {
      word += c;
    }
  }
  if (inWord) args.push_back(std::move(word));
  if (args.empty()) return std::nullopt;
  return args;
}

ExternalNative::ExternalNative(Event<>& frameStarted, const std::string& command, Trace trace)
    : frameStarted_(frameStarted), trace_(std::move(trace)) {
  subscription_ = frameStarted_.subscribe([this] { deliver(); });
  const auto args = splitCommand(command);
  if (!args) {
    logLine("native layer: cannot read the command \"" + shortened(command) +
            "\" (empty, or a quote left open)");
    return;
  }
  // A child that has gone away must not end the game when we write to it: the write reports EPIPE.
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    ::signal(SIGPIPE, SIG_IGN);

  int in[2], out[2], wake[2];
  if (::pipe2(in, O_CLOEXEC) != 0) {
    logLine(std::string("native layer: cannot make a pipe: ") + std::strerror(errno));
    return;
  }
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
    logLine(std::string("native layer: cannot make a pipe: ") + std::strerror(errno));
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  // Everything the child needs is made before the fork: between fork and exec it may only make
  // plain system calls, since another thread of the game may hold the allocator's lock.
  const std::string program = findProgram((*args)[0]);
  std::vector<char*> argv;
  for (const auto& a : *args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  int rc = 0;
  const pid_t pid = program.empty() ? -1 : ::fork();
  if (pid == 0) {
    // Its own process group, so that the game ends whatever the layer starts in turn; and
    // ended with the game, should the game die without stopping it.
    ::setpgid(0, 0);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
#endif
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    // The child sees its three standard streams and none of the game's other files.
    ::syscall(SYS_close_range, STDERR_FILENO + 1, ~0u, 0);
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  if (program.empty()) rc = ENOENT;  // not found, or not executable
  if (pid < 0 && rc == 0) rc = errno;
  if (pid > 0) ::setpgid(pid, pid);  // also here: the group must exist before the game signals it
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    logLine("native layer: cannot start \"" + shortened((*args)[0]) + "\": " + std::strerror(rc));
    ::close(in[1]);
    ::close(out[0]);
    ::close(wake[0]);
    ::close(wake[1]);
    return;
  }
  pid_ = pid;
  startWatchdog();
  toChild_ = in[1];
  fromChild_ = out[0];
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  ::fcntl(toChild_, F_SETFL, ::fcntl(toChild_, F_GETFL) | O_NONBLOCK);
  reader_ = std::thread([this] { readLoop(); });
}

void ExternalNative::startWatchdog() {
  int watch[2];
  if (::pipe2(watch, O_CLOEXEC) != 0) {
    logLine(std::string("native layer: no watchdog (cannot make a pipe: ") + std::strerror(errno) +
            "); the layer's own processes may outlive a game that is killed");
    return;
  }
  const pid_t group = pid_;
  const pid_t dog = ::fork();
  if (dog == 0) watchGroup(watch[0], group);
  ::close(watch[0]);
  if (dog < 0) {
    logLine(std::string("native layer: no watchdog (cannot start it: ") + std::strerror(errno) +
            "); the layer's own processes may outlive a game that is killed");
    ::close(watch[1]);
    return;
  }
  watchdog_ = dog;
  toWatchdog_ = watch[1];
}

void ExternalNative::stopWatchdog() {
  if (watchdog_ <= 0) return;
  const char done = 'x';  // the group is ended: the watchdog leaves it alone
  [[maybe_unused]] const auto n = ::write(toWatchdog_, &done, 1);
  closeFd(toWatchdog_);
  int status = 0;
  while (::waitpid(watchdog_, &status, 0) < 0 && errno == EINTR) {
  }
  watchdog_ = -1;
}

ExternalNative::~ExternalNative() {
  frameStarted_.unsubscribe(subscription_);
  stopChild();
}

void ExternalNative::stopChild() {
  closeFd(toChild_);  // end of input: a well-behaved layer exits now
  if (pid_ > 0 && !reaped_) {
    int status = 0;
    if (waitExit(pid_, kExitWaitMs, &status)) reaped_ = true;
  }
  if (pid_ > 0) {
    // The layer and whatever it started: asked to stop, then made to after a grace period.
    int status = 0;
    if (groupAlive(pid_)) {
      ::kill(-pid_, SIGTERM);
      if (!waitGroup(pid_, kExitWaitMs, reaped_, &status)) {
        ::kill(-pid_, SIGKILL);
        waitGroup(pid_, kExitWaitMs, reaped_, &status);
      }
    }
    if (!reaped_) ::waitpid(pid_, &status, 0);
    reaped_ = true;
  }
  stopWatchdog();
  if (reader_.joinable()) {
    // Something the child started may still hold its output open; the wake pipe ends the wait.
    const char x = 'x';
    [[maybe_unused]] const auto n = ::write(wakeWrite_, &x, 1);
    reader_.join();
  }
  closeFd(fromChild_);
  closeFd(wakeRead_);
  closeFd(wakeWrite_);
}

void ExternalNative::setListener(std::shared_ptr<NativeListener> listener) {
  listener_ = std::move(listener);
}

void ExternalNative::receiveOmbrelMessage(const std::string& message) {
  if (toChild_ < 0 || writeFailed_) {
    logLine("native layer: not running; message dropped: " + shortened(message));
    return;
  }
  std::string line = message;
  line += '\n';
  std::size_t sent = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs);
  while (sent < line.size()) {
    const ssize_t n = ::write(toChild_, line.data() + sent, line.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() > 0) {
        pollfd p{toChild_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
        continue;
      }
      logLine("native layer: the external layer does not read its input; messages are dropped from now on");
    } else {
      logLine(std::string("native layer: cannot write to the external layer: ") + std::strerror(errno) +
              "; messages are dropped from now on");
    }
    // A line cut short would garble the next one, so the channel stays closed.
    writeFailed_ = true;
    return;
  }
}

void ExternalNative::readLoop() {
  std::string partial;
  bool overlong = false;
  char buffer[4096];
  auto push = [&](std::string text, bool isNote) {
    std::lock_guard lock(mutex_);
    if (!isNote && queue_.size() >= kMaxQueuedLines) {
      // The game is not keeping up (or the layer floods it): say so once, then drop.
      if (!queueFull_) queue_.push_back({"too many lines waiting; lines are dropped", true});
      queueFull_ = true;
      return;
    }
    queueFull_ = false;
    queue_.push_back({std::move(text), isNote});
  };
  for (;;) {
    pollfd fds[2] = {{fromChild_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents == 0) continue;
    const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c != '\n') {
        if (partial.size() < kMaxLineBytes)
          partial += c;
        else
          overlong = true;
        continue;
      }
      if (overlong)
        push("a line longer than " + std::to_string(kMaxLineBytes) + " bytes was dropped", true);
      else
        push(std::move(partial), false);
      partial.clear();
      overlong = false;
    }
  }
  if (!partial.empty() && !overlong) push(std::move(partial), false);
  push("the external layer closed its output", true);
}

void ExternalNative::deliver() {
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) inbox_.swap(queue_);
  }
  // What one frame takes from the layer is bounded, so that a layer that floods cannot flood the
  // trace (every message is traced) or stall the frame: the rest of the frame's lines are dropped
  // and counted in one log line.
  std::size_t lines = 0, bytes = 0, dropped = 0;
  for (auto& item : inbox_) {
    if (item.isNote) {
      logLine("native layer: " + item.text);
      continue;
    }
    if (dropped > 0 || lines >= kMaxLinesPerFrame ||
        (lines > 0 && bytes + item.text.size() > kMaxBytesPerFrame)) {
      ++dropped;
      continue;
    }
    ++lines;
    bytes += item.text.size();
    if (!item.text.empty() && item.text.back() == '\r') item.text.pop_back();
    if (item.text.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines carry nothing
    if (nlohmann::json::accept(item.text)) {
      if (listener_)
        listener_->sendToOmbrel(item.text);
      else
        logLine("native layer: no listener; message dropped: " + shortened(item.text));
    } else {
      logLine("native layer: not a JSON line, ignored: " + shortened(item.text));
    }
  }
  inbox_.clear();
  if (dropped > 0) {
    logFormat("native layer: %zu lines dropped this frame (at most %zu lines or %zu bytes a frame)", dropped,
              kMaxLinesPerFrame, kMaxBytesPerFrame);
    if (trace_) {
      char event[48];
      const int n = std::snprintf(event, sizeof event, "native-dropped:%zu", dropped);
      trace_(std::string_view(event, static_cast<std::size_t>(std::max(n, 0))));
    }
  }
  if (pid_ > 0 && !reaped_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      if (WIFEXITED(status))
        logLine("native layer: the external layer exited with status " + std::to_string(WEXITSTATUS(status)));
      else if (WIFSIGNALED(status))
        logLine("native layer: the external layer was ended by signal " + std::to_string(WTERMSIG(status)));
    }
  }
}

}  // namespace brak
