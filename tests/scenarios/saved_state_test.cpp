// The saved state across a whole run: a write that fails while another program holds the file
// still reaches it before the game ends, and a save that cannot be written shows what it holds.
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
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

}  // namespace
}  // namespace brak::test
