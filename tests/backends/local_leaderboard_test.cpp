// The desktop leaderboard: a signed-in local player whose best score per leaderboard is kept in
// a table of its own in the saved state's file, with the legacy keys moved into it once.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/local_leaderboard.h"
#include "backends/desktop/sqlite_store.h"
#include "engine/memory_store.h"
#include "support/log_capture.h"

#include <sqlite3.h>

#include <unistd.h>
#include <filesystem>

namespace brak::test {
namespace {

// Exercises LocalLeaderboard against a real save file and against an in-memory store. The file
// tests create a SaveFile first, then the store and the board on the same path, so the file is
// removed only after both are gone. The report helper turns the score callback into a return
// value, and SaveFile::rows reads the table through a connection of its own, which checks what was
// stored and not just what the board remembers. One fixed clock is shared by every store and
// board, which makes the set_at text predictable.
ManualClock& testClock() {
  // 2026-03-04 05:06 local time.
  static ManualClock clock(kUnixEpochTicks + (20516LL * 86400 + 5 * 3600 + 6 * 60) * kTicksPerSecond);
  return clock;
}

// Another program's write lock on a file, held until released or destroyed.
struct FileLock {
  explicit FileLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~FileLock() { release(); }
  void release() {
    if (!db) return;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  sqlite3* db = nullptr;
};

// A saved-state file of its own, removed afterwards.
struct SaveFile {
  SaveFile() {
    // The test info exists only while a test runs, so a SaveFile has to be created inside a test
    // body. The process id and the test name in the path keep test processes that run side by side
    // apart.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = (std::filesystem::temp_directory_path() /
            ("brakkalor-lb-" + std::to_string(::getpid()) + "-" + info->name() + ".db"))
               .string();
    // A run that was killed may have left a file with the same name, and its old scores would
    // change the results.
    remove();
  }
  ~SaveFile() { remove(); }
  void remove() const {
    // SQLite may keep a write-ahead log and a shared-memory file beside the database. A leftover
    // one must not be paired with a new database, so all three go together. Removing a file that
    // does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  }
  // Rows of the scores table as "level|player|score|set_at".
  std::vector<std::string> rows() const {
    // This second connection sees only committed data, so a row found here while the store is
    // still open has really been written.
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      // The order by level makes the result independent of the order in which scores were
      // reported. If the table does not exist the prepare fails and the result stays empty.
      if (sqlite3_prepare_v2(db, "SELECT level, player, score, set_at FROM leaderboard ORDER BY level", -1,
                             &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
          out.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + "|" +
                        reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) + "|" +
                        std::to_string(sqlite3_column_int64(s, 2)) + "|" +
                        reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
      // The statement has to be finalized before the close below, which would otherwise refuse
      // with the database busy. A null statement is accepted here.
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
  }
  std::string path;
};

// Relies on the callback running before reportScore returns, since it writes to a local variable.
// An empty result means that no answer came, and it compares unequal to both true and false, so
// the tests tell silence from a refusal.
std::optional<bool> report(LocalLeaderboard& board, std::string_view id, std::int64_t score) {
  std::optional<bool> result;
  board.reportScore(id, score, [&](bool ok) { result = ok; });
  return result;
}

TEST(LocalLeaderboard, KeepsTheBestScorePerLeaderboard) {
  SaveFile file;
  auto store = SqliteStore::open(file.path, testClock());
  LocalLeaderboard board(*store, *store, testClock());
  EXPECT_TRUE(board.isSignedIn());
  EXPECT_EQ(report(board, "leaderboard_city_level", 12), true);
  EXPECT_EQ(report(board, "leaderboard_city_level", 7), true);  // lower: kept as it was
  EXPECT_EQ(report(board, "leaderboard_rally_level", 3), true);
  EXPECT_EQ(board.bestOf("leaderboard_city_level"), 12);
  EXPECT_EQ(board.bestOf("leaderboard_rally_level"), 3);
  // In the scores table, not among the saved state's keys.
  EXPECT_FALSE(store->hasKey("Leaderboard leaderboard_city_level"));
  EXPECT_EQ(file.rows(), (std::vector<std::string>{"leaderboard_city_level|Player|12|2026-03-04 05:06",
                                                   "leaderboard_rally_level|Player|3|2026-03-04 05:06"}));
  EXPECT_EQ(report(board, "leaderboard_city_level", 30), true);
  EXPECT_EQ(board.bestOf("leaderboard_city_level"), 30);
  ASSERT_NE(board.localBest("leaderboard_city_level"), nullptr);
  EXPECT_EQ(board.localBest("leaderboard_city_level")->player, "Player");
  EXPECT_EQ(board.localBest("leaderboard_desert_level"), nullptr);
}

TEST(LocalLeaderboard, ScoresSurviveAReopen) {
  SaveFile file;
  {
    auto store = SqliteStore::open(file.path, testClock());
    LocalLeaderboard board(*store, *store, testClock());
    report(board, "leaderboard_port_level", 41);
  }
  auto store = SqliteStore::open(file.path, testClock());
  LocalLeaderboard board(*store, *store, testClock());
  EXPECT_EQ(board.bestOf("leaderboard_port_level"), 41);
  EXPECT_EQ(report(board, "leaderboard_port_level", 40), true);
  EXPECT_EQ(file.rows(), std::vector<std::string>{"leaderboard_port_level|Player|41|2026-03-04 05:06"});
}

TEST(LocalLeaderboard, MovesLegacyKeysIntoTheTableOnce) {
  SaveFile file;
  {
    auto store = SqliteStore::open(file.path, testClock());
    store->setInt("Leaderboard leaderboard_city_level", 77);
    store->setInt("Leaderboard leaderboard_rally_level", 5);
    store->setInt("Leaderboard bad id", 9);  // malformed: dropped
    store->setInt("Coins", 120);             // a key of the game: untouched
  }
  LogCapture log;
  {
    auto store = SqliteStore::open(file.path, testClock());
    LocalLeaderboard board(*store, *store, testClock());
    EXPECT_EQ(board.bestOf("leaderboard_city_level"), 77);
    EXPECT_EQ(board.bestOf("leaderboard_rally_level"), 5);
    for (const char* key :
         {"Leaderboard leaderboard_city_level", "Leaderboard leaderboard_rally_level", "Leaderboard bad id"})
      EXPECT_FALSE(store->hasKey(key)) << key;
    EXPECT_EQ(store->getInt("Coins"), 120);
  }
  EXPECT_TRUE(log.contains("moved 2 scores"));
  // A second open finds nothing to move and keeps the table as it was.
  auto store = SqliteStore::open(file.path, testClock());
  LocalLeaderboard board(*store, *store, testClock());
  EXPECT_EQ(board.bestOf("leaderboard_city_level"), 77);
  EXPECT_EQ(file.rows().size(), 2u);
  EXPECT_FALSE(store->hasKey("Leaderboard leaderboard_city_level"));
}

// A score reported while another program holds the file's write lock is kept, and reaches the file
// when the lock goes: by the retry the game runs every second, by the next write, or by the
// session's last flush.
TEST(LocalLeaderboard, AScoreWrittenUnderALockReachesTheFileLater) {
  enum class Retry { bySave, byNextWrite, byFlush };
  for (const Retry retry : {Retry::bySave, Retry::byNextWrite, Retry::byFlush}) {
    SCOPED_TRACE(static_cast<int>(retry));
    SaveFile file;
    auto store = SqliteStore::open(file.path, testClock());
    LocalLeaderboard board(*store, *store, testClock());
    LogCapture log;
    FileLock locker(file.path);
    EXPECT_EQ(report(board, "leaderboard_city_level", 12), true);
    EXPECT_EQ(board.bestOf("leaderboard_city_level"), 12);
    EXPECT_TRUE(store->hasPending());
    EXPECT_TRUE(log.contains("the leaderboard score \"leaderboard_city_level\"")) << log.lines.size();
    locker.release();
    if (retry == Retry::bySave) store->save();
    if (retry == Retry::byNextWrite) store->setInt("Coins", 3);
    if (retry == Retry::byFlush) {
      EXPECT_TRUE(store->flush(std::chrono::seconds(1)));
    }
    EXPECT_FALSE(store->hasPending());
    EXPECT_EQ(file.rows(), std::vector<std::string>{"leaderboard_city_level|Player|12|2026-03-04 05:06"});
  }
}

// At the end of a session a score that still cannot be written is named in the log.
TEST(LocalLeaderboard, AScoreThatCannotBeWrittenIsNamedAtTheEnd) {
  SaveFile file;
  auto store = SqliteStore::open(file.path, testClock());
  LocalLeaderboard board(*store, *store, testClock());
  LogCapture log;
  FileLock locker(file.path);
  report(board, "leaderboard_rally_level", 8);
  EXPECT_FALSE(store->flush(std::chrono::milliseconds(200)));
  EXPECT_TRUE(log.contains("the leaderboard score \"leaderboard_rally_level\" could not be written"));
}

// A reset of the progress deletes every kept score. A deletion that a lock holds back waits and
// is retried like a write: the file loses the rows once it can, and the scores stay gone when the
// file is read again.
TEST(LocalLeaderboard, ForgottenScoresLeaveTheFileEvenWhenALockHoldsThemBack) {
  SaveFile file;
  {
    auto store = SqliteStore::open(file.path, testClock());
    LocalLeaderboard board(*store, *store, testClock());
    report(board, "leaderboard_city_level", 12);
    report(board, "leaderboard_rally_level", 8);
    ASSERT_EQ(file.rows().size(), 2u);
    FileLock locker(file.path);
    board.forgetLocalScores();
    EXPECT_EQ(board.localBest("leaderboard_city_level"), nullptr);
    EXPECT_TRUE(store->hasPending());
    locker.release();
    EXPECT_EQ(file.rows().size(), 2u) << "nothing was retried yet";
    store->save();
    EXPECT_FALSE(store->hasPending());
    EXPECT_TRUE(file.rows().empty());
  }
  auto store = SqliteStore::open(file.path, testClock());
  LocalLeaderboard again(*store, *store, testClock());
  EXPECT_EQ(again.localBest("leaderboard_city_level"), nullptr);
  EXPECT_EQ(again.bestOf("leaderboard_rally_level"), 0);
}

TEST(LocalLeaderboard, ShowingTheLeaderboardsAsksTheGameForItsScreen) {
  MemoryStore store;
  // SQLite takes this name as a private database in memory, so no file is created and there is
  // nothing to clean up.
  LocalLeaderboard board(store, ":memory:", testClock());
  std::vector<std::string> asked;
  [[maybe_unused]] auto sub =
      board.screenRequested.subscribe([&](std::string_view id) { asked.emplace_back(id); });
  // An empty identifier is accepted here and handed on as an empty string, while a malformed one
  // never reaches the subscriber.
  board.showLeaderboard({});
  board.showLeaderboard("leaderboard_city_level");
  board.showLeaderboard("no such one");  // refused: no screen
  EXPECT_EQ(asked, (std::vector<std::string>{"", "leaderboard_city_level"}));
}

TEST(LocalLeaderboard, RefusesMalformedIdentifiers) {
  MemoryStore store;
  LocalLeaderboard board(store, ":memory:", testClock());
  LogCapture log;
  for (std::string id : {std::string(), std::string("with blank"), std::string(101, 'a'), std::string("x\ny"),
                         std::string("'; DROP TABLE saved_state; --")}) {
    SCOPED_TRACE(id);
    // The expected answer comes from validId itself, so the loop proves that reportScore and
    // validId agree for each string. That at least one was refused is shown by the log check after
    // the loop.
    const bool valid = LocalLeaderboard::validId(id);
    EXPECT_EQ(report(board, id, 5), valid);
    if (!valid) {
      EXPECT_EQ(board.localBest(id), nullptr);
    }
  }
  EXPECT_TRUE(log.contains("malformed leaderboard identifier"));
  // Punctuation is fine: the identifier only ever reaches the store as a bound value.
  EXPECT_EQ(board.bestOf("'; DROP TABLE saved_state; --"), 0);
}

TEST(LocalLeaderboard, ClampsScoresToTheStoreRange) {
  MemoryStore store;
  LocalLeaderboard board(store, ":memory:", testClock());
  // The shift needs a 64-bit operand, as 1 << 40 does not fit an int. The value, 1099511627776, is
  // far above the 32-bit maximum, so it is stored as 2147483647 and still reported as a success.
  EXPECT_EQ(report(board, "big", std::int64_t{1} << 40), true);
  EXPECT_EQ(board.bestOf("big"), 2147483647);
}

TEST(LocalLeaderboard, SignInSucceeds) {
  MemoryStore store;
  LocalLeaderboard board(store, ":memory:", testClock());
  // Starts empty, so a callback that is never called fails the check just as a false one does.
  std::optional<bool> signedIn;
  board.signIn([&](bool ok) { signedIn = ok; });
  EXPECT_EQ(signedIn, true);
}

}  // namespace
}  // namespace brak::test
