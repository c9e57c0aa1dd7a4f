// The server's tests run against a real PostgreSQL: one cluster per test program, copied from a
// template cluster that the first program to need it makes with initdb (under a lock, in the
// temporary folder), started on a Unix socket of its own and stopped when the program ends. Each
// test gets a database of its own in it, and starts the real brakkalor-server programs on it.
// PostgreSQL refuses to run as root: as root the cluster runs as the "postgres" system user that
// Debian's PostgreSQL packages make.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <pqxx/pqxx>

#include "scenarios/game_process.h"

namespace brak::test {

// Runs `argv` and waits; as root, as `uid`/`gid`. Returns the exit status, or -1.
inline int runAs(const std::vector<std::string>& argv, uid_t uid, gid_t gid,
                 const std::string& output = "/dev/null") {
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    if (::geteuid() == 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int raw = 0;
  if (child < 0 || ::waitpid(child, &raw, 0) != child || !WIFEXITED(raw)) return -1;
  return WEXITSTATUS(raw);
}

class PgCluster {
 public:
  static PgCluster& shared() {
    static PgCluster cluster;
    return cluster;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // A database of its own, empty; its libpq connection string.
  std::string freshDatabase() {
    const std::string name = "t" + std::to_string(++databases_);
    pqxx::connection c(conninfo("postgres"));
    pqxx::nontransaction w(c);
    w.exec("CREATE DATABASE " + w.quote_name(name));
    return conninfo(name);
  }
  std::string conninfo(const std::string& db) const {
    return "host=" + socket_.string() + " user=brakkalor dbname=" + db;
  }

 private:
  PgCluster() {
    uid_ = ::getuid();
    gid_ = ::getgid();
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("postgres");
      if (!pw) {
        error_ = "running as root, and there is no postgres user to run PostgreSQL as";
        return;
      }
      uid_ = pw->pw_uid;
      gid_ = pw->pw_gid;
    }
    bin_ = findBin();
    if (bin_.empty()) {
      error_ = "no PostgreSQL server programs (postgresql-15)";
      return;
    }
    const auto tmp = std::filesystem::temp_directory_path();
    const auto templ = tmp / ("brakkalor-pg-template-" + std::to_string(uid_));
    if (!makeTemplate(templ)) return;
    root_ = tmp / ("brakkalor-pg-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "socket");
    socket_ = root_ / "socket";
    const auto data = root_ / "data";
    if (runAs({"/bin/cp", "-a", (templ / "data").string(), data.string()}, 0, 0) != 0) {
      error_ = "cannot copy the template cluster";
      return;
    }
    chownAll(root_);
    if (!start()) error_ = "PostgreSQL did not start: " + readText(root_ / "postgres.log");
  }
  ~PgCluster() {
    stop("immediate");
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }

 public:
  // Stops the cluster under whoever uses it: `mode` is pg_ctl's, "fast" (sessions are ended, then
  // a checkpoint) or "immediate" (as a crash: the next start recovers from the WAL).
  bool stop(const std::string& mode) {
    if (!started_) return true;
    started_ =
        runAs({bin_ + "/pg_ctl", "-D", (root_ / "data").string(), "-m", mode, "-w", "stop"}, uid_, gid_) != 0;
    return !started_;
  }
  // Starts it again on the same socket, with the same databases; waits until it takes connections.
  bool start() {
    if (started_) return true;
    // A throwaway cluster: nothing it writes needs to survive a crash of the machine. A database
    // whose commits must survive a crash of PostgreSQL sets synchronous_commit back on.
    const std::string options =
        "-c listen_addresses='' -k " + socket_.string() +
        " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300";
    started_ = runAs({bin_ + "/pg_ctl", "-D", (root_ / "data").string(), "-l",
                      (root_ / "postgres.log").string(), "-w", "-o", options, "start"},
                     uid_, gid_) == 0;
    return started_;
  }

 private:
  static std::string findBin() {
    for (const char* v : {"17", "16", "15"}) {
      const std::string b = std::string("/usr/lib/postgresql/") + v + "/bin";
      if (std::filesystem::exists(b + "/initdb")) return b;
    }
    return "";
  }
  void chownAll(const std::filesystem::path& p) const {
    if (::geteuid() != 0) return;
    if (::chown(p.c_str(), uid_, gid_) != 0) return;
    for (const auto& e : std::filesystem::recursive_directory_iterator(p))
      if (::lchown(e.path().c_str(), uid_, gid_) != 0) return;
  }
  // initdb once for every test program: the first one makes it under the lock, the others wait.
  bool makeTemplate(const std::filesystem::path& templ) {
    const std::string lockPath = templ.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
      error_ = "cannot lock " + lockPath;
      return false;
    }
    bool ok = std::filesystem::exists(templ / "ready");
    if (!ok) {
      std::filesystem::remove_all(templ);
      std::filesystem::create_directories(templ);
      chownAll(templ);
      ok = runAs({bin_ + "/initdb", "-D", (templ / "data").string(), "-U", "brakkalor", "-A", "trust", "-E",
                  "UTF8", "--locale=C.UTF-8", "-N"},
                 uid_, gid_) == 0;
      if (ok)
        std::ofstream(templ / "ready") << "initdb done\n";
      else
        error_ = "initdb failed";
    }
    ::close(lock);
    return ok;
  }

  std::string bin_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::filesystem::path root_, socket_;
  bool started_ = false;
  std::atomic<int> databases_{0};
  std::string error_;
};

// One brakkalor-server program: the HTTP server (its base URL read from its first line) or a
// worker. Stopped with SIGTERM, or killed, when the test is done with it.
class ServerProcess {
 public:
  ServerProcess(const ScratchDir& dir, const std::string& name, std::vector<std::string> args, bool http)
      : err_(dir / (name + ".err")) {
    const std::string out = dir / (name + ".out");
    pid_ = startProgram(dir, BRAKKALOR_SERVER_BINARY, args, out, err_);
    if (!http) return;
    for (int i = 0; i < 500 && url_.empty(); ++i) {
      std::ifstream in(out);
      std::string line;
      if (std::getline(in, line) && in.good())
        url_ = line;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ServerProcess() { stop(SIGTERM); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  const std::string& url() const { return url_; }
  pid_t pid() const { return pid_; }
  std::string log() const { return readText(err_); }
  // Ends the program with `signal` and waits for it; its exit status, or -1 when killed.
  int stop(int signal) {
    if (pid_ <= 0) return status_;
    ::kill(pid_, signal);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    pid_ = 0;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return status_;
  }

 private:
  std::string err_;
  pid_t pid_ = 0;
  int status_ = -1;
  std::string url_;
};

}  // namespace brak::test
