// The game ended by a signal while a native layer runs that has started processes of its own,
// each of which ignores SIGTERM: none of them outlives the game. SIGTERM, SIGINT and SIGHUP stop
// the game cleanly (it ends the layer's group itself); after SIGKILL its watchdog does.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

using namespace std::chrono_literals;

// A process that is gone, or a zombie that no one has reaped yet.
bool processGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

std::vector<pid_t> pidsIn(const std::string& file) {
  std::ifstream in(file);
  std::vector<pid_t> out;
  for (pid_t p; in >> p;) out.push_back(p);
  return out;
}

// The layer: ignores SIGTERM and the end of its input, starts two more processes that do the
// same, and writes their ids and its own to `pids`.
std::string forkingLayer(const std::string& pids) {
  return "sh -c 'trap \"\" TERM; for i in 1 2; do sh -c \"trap \\\"\\\" TERM; while :; do sleep 1; done\" & "
         "echo $! >> " +
         pids + "; done; echo $$ >> " + pids + "; while :; do sleep 1; done'";
}

struct SignalCase {
  const char* name;
  int signal;
  bool clean;  // the game stops by itself, with status 128 + the signal
};

TEST(NativeLayerSignals, NothingTheLayerStartedOutlivesTheGame) {
  const SignalCase cases[] = {
      {"SIGTERM", SIGTERM, true},
      {"SIGINT", SIGINT, true},
      {"SIGHUP", SIGHUP, true},
      {"SIGKILL", SIGKILL, false},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string pids = dir / "pids.txt";
    std::vector<std::string> args{BRAKKALOR_BINARY, "--headless", "--save",         ":memory:",
                                  "--frames",       "100000000",  "--native-layer", forkingLayer(pids)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || e < 0) ::_exit(127);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    std::vector<pid_t> started;
    for (const auto until = std::chrono::steady_clock::now() + 10s;
         started.size() < 3 && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms))
      started = pidsIn(pids);
    ASSERT_EQ(started.size(), 3u) << "the layer did not start its processes";
    for (const pid_t p : started) ASSERT_FALSE(processGone(p)) << p;

    ASSERT_EQ(::kill(game, c.signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    if (c.clean) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status << "\n"
                                                                              << readText(err);
      EXPECT_NE(readText(out).find("\"frames\":"), std::string::npos) << "no summary line";
    } else {
      EXPECT_TRUE(WIFSIGNALED(status)) << status;
    }
    // The group is sent SIGTERM, then SIGKILL half a second later.
    int left = 0;
    for (const auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms)) {
      left = 0;
      for (const pid_t p : started) left += processGone(p) ? 0 : 1;
      if (left == 0) break;
    }
    EXPECT_EQ(left, 0) << "of " << started.size() << " processes the layer ran";
    for (const pid_t p : started)
      if (!processGone(p)) ::kill(p, SIGKILL);  // leave nothing behind for the next case
  }
}

}  // namespace
}  // namespace brak::test
