// The external native layer: a scripted layer (a small sh script written by the test) started as
// a child process, speaking JSON lines both ways with the real bridge. Also: command splitting,
// commands that cannot start, a layer that exits, and a layer that will not stop by itself.

#include "backends/desktop/external_native.h"

#include <fcntl.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/world_fixture.h"
#include "services/ads_manager_info.h"
#include "services/const.h"
#include "support/log_capture.h"

namespace brak {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Records every line it receives in the file named by its argument; answers a rewarded video as
// watched and an interstitial as failed; prints a line that is not JSON first.
constexpr const char* kScript = R"(#!/bin/sh
log="$1"
echo "scripted layer ready"
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$log"
  case "$line" in
    *'"cmd":"6"'*) printf '%s\n' '{"cmd":"8","flag":"1"}' ;;
    *'"cmd":"7"'*) printf '%s\r\n' '{"cmd":"9","flag":"0"}' ;;
  esac
done
)";

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ExternalTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Const::ResetSwitches();
    dir = fs::temp_directory_path() / ("brakkalor-external-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    std::ofstream(dir / "layer.sh") << kScript;
  }
  void TearDown() override {
    layer.reset();  // before the world whose frame-start event it listens to
    world_.reset();
    fs::remove_all(dir);
  }
  void start(const std::string& command) {
    layer = std::make_unique<ExternalNative>(world().frameStarted(), command,
                                             [this](std::string_view e) { world().trace(e); });
    world().provide<NativeLayer>(layer.get());
    scenes.add("Boot", [](World& w) { w.create("AdsManagerInfo").add<AdsManagerInfo>(); });
    world().loadSceneNow("Boot");
  }
  // Runs frames until `done` holds; gives up after a few seconds.
  template <class F>
  bool until(F done) {
    const auto end = std::chrono::steady_clock::now() + 8s;
    while (!done() && std::chrono::steady_clock::now() < end) {
      frames(1);
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }
  std::string scriptCommand() {
    return "sh '" + (dir / "layer.sh").string() + "' '" + (dir / "got.txt").string() + "'";
  }

  fs::path dir;
  std::unique_ptr<ExternalNative> layer;
};

TEST_F(ExternalTest, SpeaksJsonLinesWithTheBridgeAndDeliversOnTheMainThread) {
  test::LogCapture log;
  world().setTracing(true);
  start(scriptCommand());
  ASSERT_TRUE(layer->started());
  AdsManagerInfo& bridge = *AdsManagerInfo::Instance;

  int rewards = 0;
  std::thread::id rewardThread;
  bridge.PlayAdsVideo(AdsManagerInfo::Action(bridge, [&] {
    ++rewards;
    rewardThread = std::this_thread::get_id();
  }));
  ASSERT_TRUE(until([&] { return rewards > 0; }));
  EXPECT_EQ(rewardThread, std::this_thread::get_id());

  int closed = 0, failed = 0;
  bridge.PlayAdsVideoFail(AdsManagerInfo::Action(bridge, [&] { ++failed; }));
  bridge.AddInsertScreenAds(AdsManagerInfo::Action(bridge, [&] { ++closed; }), "native");
  ASSERT_TRUE(until([&] { return failed > 0; }));
  EXPECT_EQ(closed, 0);
  frames(5);
  EXPECT_EQ(rewards, 1);

  EXPECT_EQ(readFile(dir / "got.txt"),
            "{\"cmd\":\"2\",\"exit\":\"0\"}\n{\"cmd\":\"6\"}\n{\"cmd\":\"-6\"}\n{\"cmd\":\"7\",\"name\":"
            "\"native\"}\n");
  EXPECT_TRUE(log.contains("native layer: not a JSON line, ignored: scripted layer ready"));
  std::vector<std::string> received;
  for (const auto& e : world().takeEvents())
    if (e.rfind("native<", 0) == 0) received.push_back(e);
  EXPECT_EQ(received, (std::vector<std::string>{R"(native<{"cmd":"8","flag":"1"})",
                                                R"(native<{"cmd":"9","flag":"0"})"}));
}

TEST_F(ExternalTest, SplitsCommandsWithoutAShell) {
  using V = std::vector<std::string>;
  struct Case {
    const char* command;
    std::optional<V> args;
  };
  const Case cases[] = {
      {"layer", V{"layer"}},
      {"  python3  -u layer.py  ", V{"python3", "-u", "layer.py"}},
      {"sh 'my layer.sh' \"a b\"", V{"sh", "my layer.sh", "a b"}},
      {R"(echo "say \"hi\" \\ \n")", V{"echo", R"(say "hi" \ \n)"}},
      {R"(a\ b 'c\d' x'y'z)", V{"a b", R"(c\d)", "xyz"}},
      {"'' \"\"", V{"", ""}},
      {"$HOME `id` ; rm *", V{"$HOME", "`id`", ";", "rm", "*"}},  // no expansion of any kind
      {"sh 'open", std::nullopt},
      {"sh \"open", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ExternalNative::splitCommand(c.command), c.args) << c.command;
}

TEST_F(ExternalTest, ACommandThatCannotStartIsLoggedAndMessagesAreDropped) {
  for (const std::string& command :
       {std::string("/nonexistent/brakkalor-layer --x"), std::string("sh 'unclosed")}) {
    test::LogCapture log;
    start(command);
    EXPECT_FALSE(layer->started()) << command;
    EXPECT_TRUE(log.contains("native layer: cannot")) << command;
    EXPECT_TRUE(log.contains("native layer: not running; message dropped: {\"cmd\":\"2\",\"exit\":\"0\"}"))
        << command;
    layer.reset();
    world_.reset();
  }
}

TEST_F(ExternalTest, ALayerThatExitsIsReportedAndLaterMessagesAreDropped) {
  test::LogCapture log;
  start("sh -c 'exit 3'");
  ASSERT_TRUE(until([&] {
    return log.contains("exited with status 3") &&
           log.contains("native layer: the external layer closed its output");
  }));
  AdsManagerInfo::Instance->PlayAdsVideo({});
  AdsManagerInfo::Instance->PlayAdsVideo({});
  EXPECT_TRUE(log.contains("messages are dropped from now on") || log.contains("not running"))
      << log.lines.back();
}

TEST_F(ExternalTest, TheChildGetsOnlyItsStandardStreams) {
  // A file of the game's, opened without close-on-exec, must not reach the child.
  const int file = ::open((dir / "game-file").c_str(), O_WRONLY | O_CREAT, 0600);
  const int leaked = ::fcntl(file, F_DUPFD, 100);  // well above the descriptor that ls opens itself
  ::close(file);
  ASSERT_GE(leaked, 100);
  start("sh -c 'ls /proc/self/fd > \"$0\"' '" + (dir / "fds.txt").string() + "'");
  ASSERT_TRUE(until([&] { return fs::exists(dir / "fds.txt") && !readFile(dir / "fds.txt").empty(); }));
  frames(3);
  ::close(leaked);
  std::istringstream fds(readFile(dir / "fds.txt"));
  std::vector<int> open;
  for (int fd; fds >> fd;) open.push_back(fd);
  // 0-2, plus the one that ls opens to read the directory.
  EXPECT_LE(open.size(), 4u);
  EXPECT_EQ(std::count(open.begin(), open.end(), leaked), 0);
}

TEST_F(ExternalTest, ALayerThatIgnoresTheEndOfItsInputIsStopped) {
  start("sleep 30");
  ASSERT_TRUE(layer->started());
  const pid_t pid = layer->pid();
  EXPECT_EQ(::kill(pid, 0), 0);
  layer.reset();  // closes its input, waits half a second, then ends it
  EXPECT_NE(::kill(pid, 0), 0);
  EXPECT_EQ(errno, ESRCH);
}

// A layer that prints valid JSON as fast as it can: each frame hands over at most 64 lines and
// 8 KiB, and says how many it dropped.
TEST_F(ExternalTest, AFloodingLayerIsCappedPerFrameAndTheDropsAreCounted) {
  struct Case {
    const char* name;
    std::size_t lineBytes;  // of each JSON line the layer prints
    std::size_t mostPerFrame;
  } cases[] = {
      {"short lines", 22, ExternalNative::kMaxLinesPerFrame},
      {"1000-byte lines", 1000, ExternalNative::kMaxBytesPerFrame / 1000},
      {"lines of the longest kind", ExternalNative::kMaxLineBytes, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // {"cmd":"99","pad":"xx...x"}: a command the bridge does not know, of the case's length.
    const std::size_t pad = c.lineBytes - std::string(R"({"cmd":"99","pad":""})").size();
    std::ofstream(dir / "flood.sh") << "line='{\"cmd\":\"99\",\"pad\":\"" << std::string(pad, 'x')
                                    << "\"}'\nwhile :; do printf '%s\\n' \"$line\" \"$line\" \"$line\" "
                                       "\"$line\"; done\n";
    test::LogCapture log;
    world().setTracing(true);
    start("sh '" + (dir / "flood.sh").string() + "'");
    ASSERT_TRUE(layer->started());
    std::size_t total = 0;
    int dropFrames = 0;
    // 40 frames from the first line on: a loaded machine may take a while to start the shell
    // (up to 20 s of frames 5 ms apart are allowed for it).
    for (int f = 0, counted = 0; counted < 40 && f < 4000; ++f) {
      std::this_thread::sleep_for(5ms);  // the layer fills the queue meanwhile
      setLogClock(f);  // a second of the log's clock a frame: its flood limits hold nothing back
      frames(1);
      std::size_t received = 0, bytes = 0;
      bool dropped = false;
      for (const auto& e : world().takeEvents()) {
        if (e.rfind("native<", 0) == 0) {
          ++received;
          bytes += e.size() - 7;
        }
        dropped = dropped || e.rfind("native-dropped:", 0) == 0;
      }
      EXPECT_LE(received, c.mostPerFrame) << "frame " << f;
      EXPECT_TRUE(received <= 1 || bytes <= ExternalNative::kMaxBytesPerFrame) << "frame " << f;
      // Lines are dropped only once the frame is full.
      if (dropped) {
        EXPECT_EQ(received, c.mostPerFrame) << "frame " << f;
      }
      dropFrames += dropped;
      total += received;
      if (total > 0) ++counted;
    }
    EXPECT_GT(dropFrames, 0) << "the flood never filled a frame";
    EXPECT_GT(total, 0u);
    EXPECT_TRUE(log.contains("lines dropped this frame (at most 64 lines or 8192 bytes a frame)"));
    clearLogClock();
    layer.reset();
    world_.reset();
  }
}

// A process that is gone, or a zombie waiting for a parent that never reaps it.
bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z');
}

// The form docs/headless.md gives for shell features: a layer that ignores the end of its input and
// SIGTERM, and starts fifty more that do the same. None of them outlives the layer object.
TEST_F(ExternalTest, TheLayerAndEverythingItStartedEndWithTheGame) {
  const std::string pids = (dir / "pids.txt").string();
  start(
      "sh -c 'trap \"\" TERM; for i in $(seq 50); do sh -c \"trap \\\"\\\" TERM; while :; do sleep 1; done\" "
      "& "
      "echo $! >> " +
      pids + "; done; echo $$ >> " + pids + "; while :; do sleep 1; done'");
  ASSERT_TRUE(layer->started());
  std::vector<pid_t> started;
  ASSERT_TRUE(until([&] {
    std::ifstream in(pids);
    started.clear();
    for (pid_t p; in >> p;) started.push_back(p);
    return started.size() == 51;
  }));
  for (const pid_t p : started) EXPECT_FALSE(gone(p)) << p;
  const pid_t watchdog = layer->watchdogPid();
  ASSERT_GT(watchdog, 0);
  EXPECT_FALSE(gone(watchdog));
  layer.reset();
  EXPECT_NE(::kill(watchdog, 0), 0) << "the watchdog was left behind";
  std::this_thread::sleep_for(100ms);  // the kernel's delivery of SIGKILL to the last of them
  int left = 0;
  for (const pid_t p : started) left += gone(p) ? 0 : 1;
  EXPECT_EQ(left, 0) << "of " << started.size() << " processes";
}

}  // namespace
}  // namespace brak
