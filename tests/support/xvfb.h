// A virtual X display for the tests that run the game in a real window. Xvfb picks a free display
// number itself and tells it through a pipe (-displayfd), so test processes that start one at the
// same time never end up on one server, nor stop each other's.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace brak::test {

class XvfbDisplay {
 public:
  // Starts the server; display() stays empty when Xvfb is not installed or did not come up within
  // ten seconds.
  XvfbDisplay() {
    std::string bin;
    for (const char* b : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
      if (std::filesystem::exists(b)) bin = b;
    if (bin.empty()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      const std::string fd = std::to_string(fds[1]);
      ::execl(bin.c_str(), bin.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    for (char c = 0; pid_ > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n';)
      number += c;
    ::close(fds[0]);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
      display_ = ":" + number;
  }
  ~XvfbDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace brak::test
