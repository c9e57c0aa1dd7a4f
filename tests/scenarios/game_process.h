// Runs the game binary as a child process, as a player or a tool would, and reads back what it
// left behind: exit status, the summary line, stderr and the trace.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brak::test {

struct GameRun {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;
  std::string err;
};

inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / ("brakkalor-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& leaf) const { return (path_ / leaf).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Whether every folder on the way to `path` lets any user through, and `path` lets them read it.
inline bool reachableByAll(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return false;
  const auto perms = std::filesystem::status(p, ec).permissions();
  if (ec || (perms & std::filesystem::perms::others_read) == std::filesystem::perms::none) return false;
  for (p = p.parent_path(); !p.empty(); p = p.parent_path()) {
    if ((std::filesystem::status(p, ec).permissions() & std::filesystem::perms::others_exec) ==
            std::filesystem::perms::none ||
        ec)
      return false;
    if (p == p.root_path()) break;
  }
  return true;
}

// Starts `program` with `args` and returns its process id (or -1); stdout and stderr go to the
// files `outPath` and `errPath`, and XDG_STATE_HOME (where a player's session keeps its log) is
// `dir`/state. The variables named in `unset` are removed from the child's environment and those
// in `set` (NAME=VALUE) added.
inline pid_t startProgram(const ScratchDir& dir, const std::string& program,
                          const std::vector<std::string>& args, const std::string& outPath,
                          const std::string& errPath, const std::vector<std::string>& unset = {},
                          const std::vector<std::string>& set = {}) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) ::_exit(127);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    // A window's or the demo's log goes to the scratch folder, not to the log of whoever runs the
    // tests.
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    for (const auto& name : unset) ::unsetenv(name.c_str());
    for (const auto& v : set) {
      const auto eq = v.find('=');
      ::setenv(v.substr(0, eq).c_str(), eq == std::string::npos ? "" : v.substr(eq + 1).c_str(), 1);
    }
    // A test that needs the game to lack root's rights names a user id to run it as.
    if (const char* as = ::getenv("BRAKKALOR_TEST_RUN_AS"); as && ::geteuid() == 0) {
      const auto id = static_cast<uid_t>(std::stoul(as));
      if (::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

// Runs `program` as startProgram does, its output in `dir`/stdout.txt and stderr.txt, and waits.
inline GameRun runProgram(const ScratchDir& dir, const std::string& program,
                          const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                          const std::vector<std::string>& set = {}) {
  const std::string outPath = dir / "stdout.txt";
  const std::string errPath = dir / "stderr.txt";
  const pid_t child = startProgram(dir, program, args, outPath, errPath, unset, set);
  GameRun r;
  int raw = 0;
  if (child < 0 || ::waitpid(child, &raw, 0) != child) return r;
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = readText(outPath);
  r.err = readText(errPath);
  return r;
}

// Runs the game under test, BRAKKALOR_BINARY, as runProgram does.
inline GameRun runGame(const ScratchDir& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& unset = {}) {
  return runProgram(dir, BRAKKALOR_BINARY, args, unset);
}

// One JSON object per line of a trace file.
inline std::vector<nlohmann::json> readTrace(const std::string& path) {
  std::vector<nlohmann::json> frames;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) frames.push_back(nlohmann::json::parse(line));
  return frames;
}

// Every event of the trace, in order.
inline std::vector<std::string> traceEvents(const std::vector<nlohmann::json>& frames) {
  std::vector<std::string> events;
  for (const auto& f : frames)
    for (const auto& e : f.at("events")) events.push_back(e.get<std::string>());
  return events;
}

// Whether one trace frame's events hold `event`.
inline bool hasEvent(const nlohmann::json& frame, const std::string& event) {
  for (const auto& e : frame.at("events"))
    if (e.get<std::string>() == event) return true;
  return false;
}

// The first frame index (from `from`) whose events hold `event`.
inline std::optional<std::size_t> firstWith(const std::vector<nlohmann::json>& frames,
                                            const std::string& event, std::size_t from = 0) {
  for (std::size_t i = from; i < frames.size(); ++i)
    if (hasEvent(frames[i], event)) return i;
  return std::nullopt;
}

// What a scripted run left: the process (its status and output) and its trace.
struct ScriptedRun {
  GameRun game;
  std::vector<nlohmann::json> frames;  // one object per frame
};

// The scenarios' common run: `script` (input script lines) written to `dir`/input.txt, and the
// game run headless with `args`, that input and its trace in `dir`/trace.jsonl. The run is
// expected to exit cleanly; the trace is read whatever the status.
inline ScriptedRun runScript(const ScratchDir& dir, const std::string& script,
                             const std::vector<std::string>& args,
                             const std::vector<std::string>& unset = {}) {
  std::ofstream(dir / "input.txt", std::ios::trunc) << script;
  std::vector<std::string> all{"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--input", dir / "input.txt", "--trace", dir / "trace.jsonl"});
  ScriptedRun r{runGame(dir, all, unset), {}};
  EXPECT_EQ(r.game.status, 0) << r.game.err;
  r.frames = readTrace(dir / "trace.jsonl");
  return r;
}

}  // namespace brak::test
