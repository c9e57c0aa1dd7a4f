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

constexpr const char* kCreateLeaderboard =
    "CREATE TABLE IF NOT EXISTS leaderboard(level TEXT PRIMARY KEY NOT NULL, player TEXT NOT NULL, "
    "score INTEGER NOT NULL, set_at TEXT NOT NULL) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO leaderboard(level, player, score, set_at) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(level) DO UPDATE SET player = excluded.player, score = excluded.score, set_at = "
    "excluded.set_at";
constexpr int kBusyTimeoutMs = 50;  // a write runs inside a frame

std::string leaderboardText(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

LocalLeaderboard::LocalLeaderboard(Store& store, const std::string& databasePath, Clock& clock)
    : clock_(clock) {
  if (sqlite3_open_v2(databasePath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db_, kCreateLeaderboard, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr) != SQLITE_OK) {
    logLine("Leaderboard: cannot open the scores table in " + databasePath + " (" +
            (db_ ? sqlite3_errmsg(db_) : "no memory") + "); scores are kept for this session only");
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
  } else {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    load();
  }
  migrate(store);
}

void LocalLeaderboard::forgetLocalScores() {
  best_.clear();
  if (db_ && sqlite3_exec(db_, "DELETE FROM leaderboard", nullptr, nullptr, nullptr) != SQLITE_OK)
    logLine(std::string("Leaderboard: the kept scores could not be deleted (") + sqlite3_errmsg(db_) + ")");
}

LocalLeaderboard::~LocalLeaderboard() {
  sqlite3_finalize(upsert_);
  sqlite3_close(db_);
}

void LocalLeaderboard::load() {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT level, player, score, set_at FROM leaderboard", -1, &s, nullptr) !=
      SQLITE_OK)
    return;
  int skipped = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    LeaderboardScore row{leaderboardText(s, 0), leaderboardText(s, 1), 0, leaderboardText(s, 3)};
    const sqlite3_int64 score = sqlite3_column_int64(s, 2);
    if (!validId(row.id) || sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
      ++skipped;
      continue;
    }
    row.score = static_cast<std::int32_t>(std::clamp<sqlite3_int64>(
        score, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    best_[row.id] = std::move(row);
  }
  sqlite3_finalize(s);
  if (skipped > 0)
    logLine("Leaderboard: ignored " + std::to_string(skipped) + " malformed rows of the scores table");
}

void LocalLeaderboard::migrate(Store& store) {
  if (!db_) return;
  // The saved state's table is in the same file; a fresh file may not have it yet.
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key FROM saved_state WHERE substr(key, 1, 12) = 'Leaderboard '", -1, &s,
                         nullptr) != SQLITE_OK)
    return;
  std::vector<std::string> legacy;
  while (sqlite3_step(s) == SQLITE_ROW) legacy.push_back(leaderboardText(s, 0));
  sqlite3_finalize(s);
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
  const std::int64_t secs = t / kTicksPerSecond - (t % kTicksPerSecond < 0 ? 1 : 0);
  std::int64_t z = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
  const std::int64_t daySecs = secs - z * 86400;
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
  if (upsert_) {
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, row.id.c_str(), static_cast<int>(row.id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 2, row.player.c_str(), static_cast<int>(row.player.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(upsert_, 3, row.score);
    sqlite3_bind_text(upsert_, 4, row.setAt.c_str(), static_cast<int>(row.setAt.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(upsert_) != SQLITE_DONE)
      logLine("Leaderboard: a score could not be written (" + std::string(sqlite3_errmsg(db_)) +
              "); it is kept for this session");
    sqlite3_reset(upsert_);
  }
  best_[row.id] = std::move(row);
  return true;
}

bool LocalLeaderboard::validId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

void LocalLeaderboard::signIn(Done done) {
  if (done) done(true);
}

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
  screenRequested.raise(id);
}

const LeaderboardScore* LocalLeaderboard::localBest(std::string_view id) const {
  auto it = best_.find(id);
  return it == best_.end() ? nullptr : &it->second;
}

std::int32_t LocalLeaderboard::bestOf(std::string_view id) const {
  const LeaderboardScore* s = localBest(id);
  return s ? s->score : 0;
}

}  // namespace brak
