// The saved state across a whole run: a write that fails while another program holds the file
// still reaches it before the game ends, and a save that cannot be written shows what it holds;
// a save that is not a regular file is refused, and a second game on the same save too.
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "scenarios/game_process.h"

namespace brak::test {
namespace {

namespace fs = std::filesystem;

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << sql << ": " << error;
  sqlite3_free(error);
}

// Every row of the file as text.
std::map<std::string, std::string> rows(const std::string& path) {
  std::map<std::string, std::string> out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM saved_state", -1, &s, nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW)
      out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
          reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  return out;
}

// The lock outlasts the run but not the few seconds the game gives its last writes at exit.
TEST(SavedState, WritesThatFailUnderALockReachTheFileBeforeExit) {
  ScratchDir dir;
  const std::string save = dir / "saved_state.db";
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(save.c_str(), &locker), SQLITE_OK);
  exec(locker, "PRAGMA journal_mode=WAL");
  exec(locker, "CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
  exec(locker, "BEGIN IMMEDIATE");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    exec(locker, "ROLLBACK");
  });
  const GameRun r =
      runGame(dir, {"--headless", "--save", save, "--frames", "30", "--trace", dir / "trace.jsonl"});
  release.join();
  sqlite3_close(locker);
  ASSERT_EQ(r.status, 0) << r.err;

  // The last value the trace shows for each key is the one in the file.
  std::map<std::string, std::string> written;
  for (const auto& e : traceEvents(readTrace(dir / "trace.jsonl"))) {
    if (e.rfind("save:", 0) == 0) {
      const auto eq = e.find('=');
      written[e.substr(5, eq - 5)] = e.substr(eq + 1);
    } else if (e.rfind("delete:", 0) == 0) {
      written.erase(e.substr(7));
    }
  }
  ASSERT_FALSE(written.empty()) << "the boot writes nothing?";
  const auto onDisk = rows(save);
  for (const auto& [key, value] : written) {
    const auto it = onDisk.find(key);
    ASSERT_NE(it, onDisk.end()) << key << " was written but is not in the file";
    EXPECT_EQ(it->second, value) << key;
  }
}

// A save in a folder that cannot be written: the balance in the file shows, nothing is moved aside.
TEST(SavedState, ASaveThatCannotBeWrittenShowsItsBalance) {
  ScratchDir dir;
  const fs::path folder = dir.path() / "ro";
  fs::create_directories(folder);
  const std::string save = (folder / "saved_state.db").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
  exec(db, "PRAGMA journal_mode=WAL");  // as the game leaves it
  exec(db, "CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
  exec(db, "INSERT INTO saved_state VALUES('Coins', 777), ('RaceCount', 3), ('Quality', 2)");
  sqlite3_close(db);
  ::chmod(save.c_str(), 0444);
  ::chmod(folder.c_str(), 0555);
  // Root writes anyway: the game runs as another user then (the folders on the way are open to all).
  ::chmod(dir.path().c_str(), 0755);
  const bool root = ::geteuid() == 0;
  // Another user must be able to reach the game and its data: a clone inside a private folder
  // (mktemp -d makes one) cannot be tested this way.
  if (root && !(reachableByAll(BRAKKALOR_BINARY) && reachableByAll(BRAKKALOR_DATA)))
    GTEST_SKIP() << "the game's folders are closed to other users; run from a clone others can read";
  if (root) ::setenv("BRAKKALOR_TEST_RUN_AS", "65534", 1);
  const GameRun r = runGame(dir, {"--headless", "--save", save, "--frames", "60"});
  ::unsetenv("BRAKKALOR_TEST_RUN_AS");
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"coins\":777"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(save), std::string::npos) << r.err;
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
  EXPECT_EQ(rows(save).at("Coins"), "777");
}

// Rows of the scores table as "level|score".
std::vector<std::string> scores(const std::string& path) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT level || '|' || score FROM leaderboard ORDER BY level", -1, &s,
                         nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  return out;
}

// An input script that starts a City run, and restarts it from the finish panel, `runs` times.
std::string restarts(const ScratchDir& dir, int runs) {
  const std::string path = dir / "restarts.txt";
  std::ofstream script(path);
  for (int k = 0; k < runs; ++k) {
    const int f = 60 + k * 300;
    script << f << " click startButton\n" << f + 290 << " click RestartLevel\n";
  }
  return path;
}

// A run's scores reach the file though another program holds its write lock for the first 1.5 s
// (the run itself takes a fraction of that): they wait, and the session's last flush writes them.
TEST(SavedState, LeaderboardScoresWrittenUnderALockReachTheFileBeforeExit) {
  ScratchDir dir;
  const std::string script = restarts(dir, 20);
  const std::vector<std::string> run{"--headless", "--scene", "City", "--frames", "6000", "--input", script};
  const std::string reference = dir / "reference.db";
  std::vector<std::string> args = run;
  args.insert(args.end(), {"--save", reference});
  ASSERT_EQ(runGame(dir, args).status, 0);
  const auto want = scores(reference);
  ASSERT_FALSE(want.empty()) << "the run reported no score";

  const std::string save = dir / "saved_state.db";
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(save.c_str(), &locker), SQLITE_OK);
  exec(locker, "PRAGMA journal_mode=WAL");
  exec(locker, "CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
  exec(locker, "BEGIN IMMEDIATE");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    exec(locker, "ROLLBACK");
  });
  args = run;
  args.insert(args.end(), {"--save", save});
  const GameRun r = runGame(dir, args);
  release.join();
  sqlite3_close(locker);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(scores(save), want) << r.err;
}

// Anything but a regular file (or nothing) where the save or a file SQLite keeps beside it belongs
// is a bad argument. A FIFO would stop the game in its first read; `timeout` ends such a run.
TEST(SavedState, ASaveThatIsNotARegularFileIsABadArgument) {
  struct Case {
    const char* name;
    const char* made;  // the file made in place of the save's, or of one beside it
    const char* kind;
  } cases[] = {{"Fifo", "saved_state.db", "a FIFO"},
               {"Folder", "saved_state.db", "a folder"},
               {"FifoForTheLog", "saved_state.db-wal", "a FIFO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string save = dir / "saved_state.db", made = dir / c.made;
    if (std::string(c.kind) == "a folder") {
      std::filesystem::create_directories(made);
    } else {
      ASSERT_EQ(::mkfifo(made.c_str(), 0600), 0);
    }
    const GameRun r = runProgram(dir, "/usr/bin/timeout",
                                 {"20", BRAKKALOR_BINARY, "--headless", "--save", save, "--frames", "10"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--save: " + made + " is " + c.kind + ", not a regular file"), std::string::npos)
        << r.err;
  }
}

// Two games on one save would each count their own races and write over each other's: the second
// is refused while the first runs, and the first counts every race it ran, as the same run on a
// save of its own does (headless runs are deterministic).
TEST(SavedState, ASecondGameOnTheSameSaveIsRefusedAndTheFirstLosesNothing) {
  ScratchDir dir;
  // The races are over within a few thousand frames; the idle frames after them (about a second
  // of them) keep the first game running while the second starts.
  const std::string script = restarts(dir, 30);
  const auto run = [&](const std::string& save) {
    return std::vector<std::string>{"--headless", "--save",  save,      "--scene", "City",
                                    "--frames",   "2000000", "--input", script};
  };
  const std::string alone = dir / "alone.db";
  const GameRun reference = runGame(dir, run(alone));
  ASSERT_EQ(reference.status, 0) << reference.err;
  const auto want = rows(alone);
  ASSERT_GT(std::stoi(want.at("RaceCount")), 3) << "too few races to tell anything";

  const std::string save = dir / "saved_state.db";
  const pid_t first = startProgram(dir, BRAKKALOR_BINARY, run(save), dir / "first.out", dir / "first.err");
  ASSERT_GT(first, 0);
  // The save file appears once the first game holds the lock and has opened it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(save) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::vector<std::string> other = run(save);
  other.insert(other.end(), {"--seed", "2"});
  const GameRun second = runGame(dir, other);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(dir / "first.err");
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_NE(second.err.find("the game is already running on the save " + save), std::string::npos)
      << second.err;
  EXPECT_EQ(readText(dir / "first.out"), reference.out);
  EXPECT_EQ(rows(save), want);
  // Once the first game has ended the save is free again.
  EXPECT_EQ(runGame(dir, {"--headless", "--save", save, "--frames", "10"}).status, 0);
}

}  // namespace
}  // namespace brak::test
