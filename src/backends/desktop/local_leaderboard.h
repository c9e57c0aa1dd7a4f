// The desktop's leaderboard: one local player, always signed in, whose best score per
// leaderboard is kept in a table of its own in the saved state's SQLite file:
//   leaderboard(level TEXT PRIMARY KEY, player TEXT, score INTEGER, set_at TEXT) WITHOUT ROWID
// with set_at the local time of the score ("YYYY-MM-DD HH:MM"). A report keeps the higher of the
// kept and the reported score, as an online leaderboard keeps a player's best. Scores that an
// earlier version kept as "Leaderboard <id>" keys of saved_state move into the table when the
// file is first opened, and the keys are deleted.
//
// The rows are written through the saved state's own connection (SqliteStore::Table): a score
// whose write fails (a lock held by another program, a full disk, a folder that cannot be
// written) is kept in memory and retried, and flushed at the end of the session, with the saved
// state's keys.
//
// The desktop has no leaderboard screen of its own: showLeaderboard raises screenRequested, and
// the game draws the kept scores.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "backends/desktop/sqlite_store.h"
#include "platform/clock.h"
#include "platform/leaderboard.h"
#include "platform/store.h"

namespace brak {

class LocalLeaderboard final : public Leaderboard, private SqliteStore::Table {
 public:
  static constexpr std::string_view kLegacyKeyPrefix = "Leaderboard ";
  static constexpr std::string_view kPlayer = "Player";
  static constexpr std::size_t kMaxIdLength = 100;

  // Keeps the table in the file of `file` (the saved state's store, which must outlive this) and
  // moves the legacy keys of `store` (the same saved state, as the game sees it) into it.
  LocalLeaderboard(Store& store, SqliteStore& file, Clock& clock);
  // The same on a store of its own at `databasePath` (":memory:" keeps the scores for this process
  // only).
  LocalLeaderboard(Store& store, const std::string& databasePath, Clock& clock);
  ~LocalLeaderboard() override;
  LocalLeaderboard(const LocalLeaderboard&) = delete;
  LocalLeaderboard& operator=(const LocalLeaderboard&) = delete;

  bool isSignedIn() const override { return true; }
  void signIn(Done done) override;
  // An identifier that is empty, too long or not printable ASCII is refused (one log line, done
  // with false); a score outside 32 bits is clamped.
  void reportScore(std::string_view id, std::int64_t score, Done done) override;
  // Logs the kept score of `id` (or how many are kept) and raises screenRequested.
  void showLeaderboard(std::string_view id) override;
  const LeaderboardScore* localBest(std::string_view id) const override;
  // Its screen shows what this device keeps: it needs no connection.
  bool opensOffline() const override { return true; }
  // Deletes every row of the table (and the scores kept in memory).
  void forgetLocalScores() override;

  // The kept best score of `id`; 0 when none or the identifier is refused.
  std::int32_t bestOf(std::string_view id) const;
  static bool validId(std::string_view id);

 private:
  bool attach(sqlite3* db, bool writable) override;
  bool writeRow(sqlite3* db, std::string_view id) override;
  std::string describe(std::string_view id) const override;
  void migrate(Store& store);
  // Keeps `score` for `id` when it beats the kept one; writes the row. Returns whether it did.
  bool keep(std::string_view id, std::int32_t score);
  std::string localTime();

  Clock& clock_;
  std::unique_ptr<SqliteStore> own_;  // the store of the path constructor
  SqliteStore& file_;
  std::map<std::string, LeaderboardScore, std::less<>> best_;
  std::set<std::string, std::less<>> forgotten_;  // deleted by a reset, not yet in the file
};

}  // namespace brak
