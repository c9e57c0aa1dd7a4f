#include "backends/desktop/local_leaderboard.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace brak {

namespace {

constexpr const char* kUpsert =
    "INSERT INTO leaderboard(level, player, score, set_at) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(level) DO UPDATE SET player = excluded.player, score = excluded.score, set_at = "
    "excluded.set_at";

constexpr const char* kDeleteRow = "DELETE FROM leaderboard WHERE level = ?1";

bool makeLeaderboardTable(sqlite3* db) {
  return sqlite3_exec(db, SqliteStore::ifMissing(SqliteStore::kLeaderboardTable).c_str(), nullptr, nullptr,
                      nullptr) == SQLITE_OK;
}

// Copies the text, since SQLite's buffer lasts only until the next step or finalize. A NULL column
// becomes an empty string.
std::string leaderboardText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

LocalLeaderboard::LocalLeaderboard(Store& store, SqliteStore& file, Clock& clock)
    : clock_(clock), file_(file) {
  file_.addTable(*this);
  migrate(store);
}

LocalLeaderboard::LocalLeaderboard(Store& store, const std::string& databasePath, Clock& clock)
    : clock_(clock), own_(SqliteStore::open(databasePath, clock)), file_(*own_) {
  file_.addTable(*this);
  migrate(store);
}

LocalLeaderboard::~LocalLeaderboard() { file_.removeTable(*this); }

void LocalLeaderboard::forgetLocalScores() {
  // Each row goes as a score is written: a deletion that fails waits and is retried with the
  // saved state's writes.
  std::vector<std::string> ids;
  for (const auto& [id, row] : best_) ids.push_back(id);
  best_.clear();
  for (const std::string& id : ids) {
    forgotten_.insert(id);
    file_.writeRow(*this, id);
  }
}

bool LocalLeaderboard::attach(sqlite3* db, bool writable) {
  // A table that cannot be made now (the file is locked) is made by the first row written.
  if (writable) makeLeaderboardTable(db);
  sqlite3_stmt* s = nullptr;
  // A file that can only be read may not have the table yet: nothing to read then.
  if (sqlite3_prepare_v2(db, "SELECT level, player, score, set_at FROM leaderboard", -1, &s, nullptr) !=
      SQLITE_OK)
    return true;
  // Read whole before any of it is used: a kept score missed would be written over by a lower one.
  std::vector<LeaderboardScore> rows;
  int skipped = 0, rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    LeaderboardScore row{leaderboardText(s, 0), leaderboardText(s, 1), 0, leaderboardText(s, 3)};
    const sqlite3_int64 score = sqlite3_column_int64(s, 2);
    if (!validId(row.id) || sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
      ++skipped;
      continue;
    }
    row.score = static_cast<std::int32_t>(std::clamp<sqlite3_int64>(
        score, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return false;
  // A best this session kept while the file could not be read meets the file's row: the higher
  // stays (one waiting to be written is then written as it is).
  for (auto& row : rows) {
    if (forgotten_.count(row.id)) continue;  // deleted by a reset, its deletion still waiting
    const auto it = best_.find(row.id);
    if (it == best_.end() || it->second.score < row.score) best_[row.id] = std::move(row);
  }
  if (skipped > 0)
    logLine("Leaderboard: ignored " + std::to_string(skipped) + " malformed rows of the scores table");
  return true;
}

bool LocalLeaderboard::writeRow(sqlite3* db, std::string_view id) {
  const auto it = best_.find(id);
  if (it == best_.end()) {
    // Only a reset of the progress removes a score.
    if (!forgotten_.count(id)) return true;
    sqlite3_stmt* d = nullptr;
    bool done = sqlite3_prepare_v2(db, kDeleteRow, -1, &d, nullptr) == SQLITE_OK;
    if (done) {
      sqlite3_bind_text(d, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
      done = sqlite3_step(d) == SQLITE_DONE;
    } else {
      // A file without the table holds no score to delete.
      done = sqlite3_errcode(db) == SQLITE_ERROR;
    }
    sqlite3_finalize(d);
    if (done) forgotten_.erase(forgotten_.find(id));
    return done;
  }
  const LeaderboardScore& row = it->second;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, kUpsert, -1, &s, nullptr) != SQLITE_OK &&
      (!makeLeaderboardTable(db) || sqlite3_prepare_v2(db, kUpsert, -1, &s, nullptr) != SQLITE_OK)) {
    sqlite3_finalize(s);
    return false;
  }
  sqlite3_bind_text(s, 1, row.id.c_str(), static_cast<int>(row.id.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 2, row.player.c_str(), static_cast<int>(row.player.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 3, row.score);
  sqlite3_bind_text(s, 4, row.setAt.c_str(), static_cast<int>(row.setAt.size()), SQLITE_TRANSIENT);
  const bool done = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  return done;
}

std::string LocalLeaderboard::describe(std::string_view id) const {
  return id.empty() ? std::string("the leaderboard's scores")
                    : "the leaderboard score \"" + std::string(id) + "\"";
}

void LocalLeaderboard::migrate(Store& store) {
  const std::vector<std::string> legacy = file_.keysStartingWith(kLegacyKeyPrefix);
  int moved = 0;
  for (const std::string& key : legacy) {
    const std::string_view id = std::string_view(key).substr(kLegacyKeyPrefix.size());
    if (validId(id)) {
      keep(id, store.getInt(key));
      ++moved;
    }
    store.deleteKey(key);
  }
  if (!legacy.empty())
    logLine("Leaderboard: moved " + std::to_string(moved) +
            " scores from the saved state into the scores table");
}

std::string LocalLeaderboard::localTime() {
  // Clock ticks are 100 ns since 0001-01-01 in local time; days to a civil date after
  // H. Hinnant's days_from_civil inverse.
  const Ticks t = clock_.now() - kUnixEpochTicks;
  // Rounds down, also before 1970: one tick before the epoch gives secs -1, then day -1 and
  // daySecs 86399, which prints as 23:59 of the previous day.
  const std::int64_t secs = t / kTicksPerSecond - (t % kTicksPerSecond < 0 ? 1 : 0);
  std::int64_t z = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
  const std::int64_t daySecs = secs - z * 86400;
  // Counts days from 0000-03-01, so that a leap day comes last in its year. Day 0 becomes 719468,
  // giving era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1, month 1 and, as January
  // belongs to the next civil year, 369 + 1600 + 1 = 1970.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[96];  // room for any 64-bit year the arithmetic could give
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(daySecs / 3600),
                static_cast<long long>(daySecs / 60 % 60));
  return buf;
}

bool LocalLeaderboard::keep(std::string_view id, std::int32_t score) {
  auto it = best_.find(id);
  if (it != best_.end() && it->second.score >= score) return false;
  LeaderboardScore row{std::string(id), std::string(kPlayer), score, localTime()};
  best_[row.id] = std::move(row);
  file_.writeRow(*this, id);
  return true;
}

bool LocalLeaderboard::validId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  // Accepts visible ASCII without the space. Bytes from 0x80 up fail whether char is signed or
  // not: they are either negative or above the upper bound.
  return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

void LocalLeaderboard::signIn(Done done) {
  if (done) done(true);
}

// The callback runs before this returns. True means the report was accepted, not that it set a new
// best.
void LocalLeaderboard::reportScore(std::string_view id, std::int64_t score, Done done) {
  if (!validId(id)) {
    logLine("Leaderboard: refused a report to a malformed leaderboard identifier");
    if (done) done(false);
    return;
  }
  keep(id, static_cast<std::int32_t>(std::clamp<std::int64_t>(score, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max())));
  if (done) done(true);
}

void LocalLeaderboard::showLeaderboard(std::string_view id) {
  if (id.empty()) {
    logLine("Leaderboard: " + std::to_string(best_.size()) + " leaderboards kept");
  } else if (!validId(id)) {
    logLine("Leaderboard: no such leaderboard");
    return;
  } else {
    logLine("Leaderboard " + std::string(id) + ": best " + std::to_string(bestOf(id)));
  }
  // Reached with an empty id, meaning all leaderboards, and with a valid id that has no score yet.
  screenRequested.raise(id);
}

// The pointer leads into best_, so a later better score changes what it shows; copy the entry to
// keep it.
const LeaderboardScore* LocalLeaderboard::localBest(std::string_view id) const {
  auto it = best_.find(id);
  return it == best_.end() ? nullptr : &it->second;
}

// Gives 0 both for no score and for a best of 0; localBest tells them apart.
std::int32_t LocalLeaderboard::bestOf(std::string_view id) const {
  const LeaderboardScore* s = localBest(id);
  return s ? s->score : 0;
}

}  // namespace brak
