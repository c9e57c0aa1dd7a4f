// The game killed at random moments (SIGKILL: no chance to clean up) while it restarts levels
// over and over: the save stays a sound database and no counter it holds ever goes backwards.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

// The first column of the first row of `sql` as text, "<none>" without a row.
std::string query(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  std::string out = "<none>";
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
    return std::string("<error> ") + sqlite3_errmsg(db);
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
    out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  return out;
}

// Keys that only ever grow while levels are played and restarted.
constexpr const char* kCounters[] = {"RaceCount", "Best ScoreCity", "Leaderboard leaderboard_city_level"};

TEST(KillTest, FiftyKillsLeaveASoundSaveAndNoCounterGoesBack) {
  ScratchDir dir;
  const std::string save = dir / "saved_state.db";
  {
    // Start a run and, once the car has crashed, restart it from the finish panel.
    std::ofstream script(dir / "restarts.txt");
    for (int k = 0; k < 2000; ++k) {
      const int f = 60 + k * 300;
      script << f << " click startButton\n" << f + 290 << " click RestartLevel\n";
    }
  }
  // One run to its end first: it counts a few races, and its length on this machine (a
  // sanitizer build runs many times slower) sets when the kills land: from early in the boot to
  // the reference run's end, after its first races.
  const auto before = std::chrono::steady_clock::now();
  const GameRun reference = runGame(dir, {"--headless", "--save", save, "--scene", "City", "--frames", "1000",
                                          "--input", dir / "restarts.txt"});
  const auto referenceMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before)
          .count();
  ASSERT_EQ(reference.status, 0) << reference.err;
  std::mt19937 random(13);
  std::uniform_int_distribution<long> delayMs(referenceMs / 5, referenceMs + 20);
  std::map<std::string, long> highest;
  long referenceRaces = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
    const std::string races = query(db, "SELECT value FROM saved_state WHERE key = 'RaceCount'");
    if (races != "<none>") referenceRaces = std::strtol(races.c_str(), nullptr, 10);
    sqlite3_close(db);
  }
  ASSERT_GT(referenceRaces, 0) << "the reference run counted no race";
  for (int kill = 0; kill < 50; ++kill) {
    std::vector<std::string> args{BRAKKALOR_BINARY, "--headless",
                                  "--save",         save,
                                  "--scene",        "City",
                                  "--frames",       "100000000",
                                  "--input",        dir / "restarts.txt",
                                  "--seed",         std::to_string(kill + 1)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
      ::setenv("ALSOFT_DRIVERS", "null", 1);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << ": the run ended by itself, status " << status;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(query(db, "PRAGMA integrity_check"), "ok") << "after kill " << kill;
    for (const char* key : kCounters) {
      const std::string sql = std::string("SELECT value FROM saved_state WHERE key = '") + key + "'";
      const std::string value = query(db, sql.c_str());
      // Killed during its first boot, before the table was made: nothing can have been counted.
      if (value == "<none>" || value.rfind("<error>", 0) == 0) {
        EXPECT_EQ(highest.count(key), 0u) << key << " vanished after kill " << kill;
        continue;
      }
      char* end = nullptr;
      const long v = std::strtol(value.c_str(), &end, 10);
      EXPECT_TRUE(end && *end == '\0' && !value.empty()) << key << " holds \"" << value << "\"";
      if (highest.count(key)) {
        EXPECT_GE(v, highest[key]) << key << " went back after kill " << kill;
      }
      highest[key] = std::max(highest[key], v);
    }
    sqlite3_close(db);
  }
  // The kills must have landed while levels were being played, not all during boot.
  EXPECT_GT(highest["RaceCount"], referenceRaces + 5) << "too few races were counted to tell anything";
}

}  // namespace
}  // namespace brak::test
