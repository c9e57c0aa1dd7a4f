// A desktop for tests that need one: a private session bus (Debian's dbus-daemon) with
// dbus-monitor recording the calls made to the notification service, and a virtual X display
// (Xvfb). Each gives an empty address when its program is not installed, for the test to skip.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brak::test {

// One org.freedesktop.Notifications.Notify call as the bus carried it.
struct NotifyCall {
  std::string app, icon, summary, body;
  std::vector<std::string> hints;  // each hint's key and its string value, in turn
};

class SessionBus {
 public:
  SessionBus() {
    const char* daemon = "/usr/bin/dbus-daemon";
    const char* monitor = "/usr/bin/dbus-monitor";
    if (!std::filesystem::exists(daemon) || !std::filesystem::exists(monitor)) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    daemon_ = ::fork();
    if (daemon_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies leaves no bus behind
      ::close(fds[0]);
      std::freopen("/dev/null", "w", stderr);
      const std::string print = "--print-address=" + std::to_string(fds[1]);
      ::execl(daemon, daemon, "--session", "--nofork", "--nopidfile", print.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 5000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    if (line.empty()) return;
    log_ = std::filesystem::temp_directory_path() /
           ("brakkalor-bus-" + std::to_string(::getpid()) + "-" + std::to_string(daemon_) + ".txt");
    monitor_ = ::fork();
    if (monitor_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      std::freopen(log_.c_str(), "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execl(monitor, monitor, "--address", line.c_str(),
              "type='method_call',interface='org.freedesktop.Notifications'", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The monitor is in place once the bus has told it that it lost its name to monitoring.
    for (int i = 0; i < 200 && read().find("member=NameLost") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (read().find("member=NameLost") != std::string::npos) address_ = line;
  }
  ~SessionBus() {
    for (const pid_t pid : {monitor_, daemon_})
      if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
    std::error_code ec;
    if (!log_.empty()) std::filesystem::remove(log_, ec);
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // The bus's address, for DBUS_SESSION_BUS_ADDRESS; empty when it could not be started.
  const std::string& address() const { return address_; }

  // The Notify calls the monitor has printed in full so far. The monitor prints a call's strings
  // in order: app name, icon, summary, body, then each hint's key and string value; its last
  // argument, the expiry, is a line "int32 ...".
  std::vector<NotifyCall> calls() const {
    std::vector<NotifyCall> out;
    std::istringstream in(read());
    std::string line;
    std::vector<std::string> strings;
    bool inCall = false;
    while (std::getline(in, line)) {
      if (line.rfind("method call", 0) == 0 || line.rfind("signal", 0) == 0) {
        inCall = line.find("member=Notify") != std::string::npos;
        strings.clear();
        continue;
      }
      if (!inCall) continue;
      if (line.find("int32 ") != std::string::npos && line.find("uint32 ") == std::string::npos) {
        NotifyCall c;
        if (strings.size() >= 4) {
          c.app = strings[0];
          c.icon = strings[1];
          c.summary = strings[2];
          c.body = strings[3];
          c.hints.assign(strings.begin() + 4, strings.end());
        }
        out.push_back(c);
        inCall = false;
        continue;
      }
      const auto at = line.find("string \"");
      if (at == std::string::npos) continue;
      const auto end = line.rfind('"');
      strings.push_back(line.substr(at + 8, end > at + 8 ? end - at - 8 : 0));
    }
    return out;
  }

  // What the monitor printed, for a failure's message.
  std::string transcript() const { return read(); }

 private:
  std::string read() const {
    std::ifstream in(log_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  pid_t daemon_ = -1, monitor_ = -1;
  std::filesystem::path log_;
  std::string address_;
};

// A virtual X display on a number Xvfb picks, for the window's path; display() is empty without
// Xvfb.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    const char* bin = "/usr/bin/Xvfb";
    if (!std::filesystem::exists(bin)) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(fds[0]);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      const std::string fd = std::to_string(fds[1]);
      ::execl(bin, bin, "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace brak::test
