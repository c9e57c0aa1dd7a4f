// Sections: opening and checking a file; moving a bad file aside; open(); the store itself.
#include "backends/desktop/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "backends/desktop/save_path.h"
#include "platform/log.h"

namespace brak {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMemory = ":memory:";
// Files that SQLite keeps beside a database and that belong to it alone.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

// A log entry is one line: control characters (a key may hold a line break) are escaped.
std::string oneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      line += c;
    } else if (c == '\n') {
      line += "\\n";
    } else {
      constexpr char hex[] = "0123456789abcdef";
      line += "\\x";
      line += hex[u >> 4];
      line += hex[u & 15];
    }
  }
  return line;
}

void say(std::string_view text) { logLine(oneLine(text)); }
// For lines about values that are not written: no flood of other lines may hold them back.
void sayAlways(std::string_view text) { logAlways(oneLine(text)); }

// ---- Opening and checking a file ----

// Every statement is cut off when it runs past this: a crafted file could hold a query that never
// ends. Reads and writes of the saved state take well under a millisecond.
constexpr auto kStatementLimit = std::chrono::seconds(1);

// The start of the statements now running on this thread; the progress handler compares it with
// the clock every few thousand virtual-machine steps.
thread_local std::chrono::steady_clock::time_point statementStart;

void arm() { statementStart = std::chrono::steady_clock::now(); }

int cutOff(void*) { return std::chrono::steady_clock::now() - statementStart > kStatementLimit ? 1 : 0; }

enum class Verdict {
  ok,
  corrupt,     // the file is there but is not a usable saved state: move it aside
  unusable,    // the file cannot be reached (permissions, missing folder, locks): leave it alone
  unreadable,  // the checks could not read it whole in time: leave it alone and never write it
};

struct Attempt {
  sqlite3* db = nullptr;
  Verdict verdict = Verdict::ok;
  std::string reason;
};

bool isCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int prepared() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

std::string columnText(sqlite3_stmt* stmt, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

// Fails `a` from an SQLite result code, keeping the connection's message.
void fail(Attempt& a, int rc, std::string_view what) {
  const int primary = rc & 0xff;
  a.verdict = isCorruption(rc)                                          ? Verdict::corrupt
              : primary == SQLITE_INTERRUPT || primary == SQLITE_TOOBIG ? Verdict::unreadable
                                                                        : Verdict::unusable;
  a.reason = std::string(what) + ": " + sqlite3_errmsg(a.db);
}

void failShape(Attempt& a, std::string reason) {
  a.verdict = Verdict::corrupt;
  a.reason = std::move(reason);
}

// The database must pass PRAGMA integrity_check, which answers one row "ok" when all is well.
// Otherwise its first row lists the first few problems, one per line; they are joined into one
// short reason for the log.
void checkIntegrity(Attempt& a) {
  Statement check(a.db, "PRAGMA integrity_check(3)");
  if (check.prepared() != SQLITE_OK) return fail(a, check.prepared(), "integrity check");
  const int rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return fail(a, rc, "integrity check");
  std::string first = columnText(check.get(), 0);
  if (first == "ok") return;
  for (std::size_t at; (at = first.find('\n')) != std::string::npos;) first.replace(at, 1, "; ");
  constexpr std::size_t kMaxReason = 160;  // characters
  if (first.size() > kMaxReason) first = first.substr(0, kMaxReason) + "...";
  failShape(a, "integrity check: " + first);
}

// A CREATE statement in the form it is compared in: blanks (spaces, tabs, line breaks) read as one
// space and none beside a parenthesis or a comma, words in upper case, and a plain name in
// quotes as the name. Texts in single quotes are kept as they are.
std::string normalisedSql(std::string_view sql) {
  const auto plainName = [](std::string_view name) {
    return !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  };
  const auto upper = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  std::string out;
  bool blank = false;
  const auto put = [&](std::string_view piece) {
    const bool tight = out.empty() || out.back() == '(' || out.back() == ',' || piece[0] == '(' ||
                       piece[0] == ')' || piece[0] == ',';
    if (blank && !tight) out += ' ';
    blank = false;
    out += piece;
  };
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      ++i;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      std::size_t j = i + 1;
      while (j < sql.size() && sql[j] != close) ++j;
      const std::string_view quoted = sql.substr(i, std::min(j + 1, sql.size()) - i);
      const std::string_view inner = quoted.substr(1, quoted.size() >= 2 ? quoted.size() - 2 : 0);
      put(c != '\'' && plainName(inner) ? upper(inner) : std::string(quoted));
      i += quoted.size();
    } else {
      put(upper(std::string_view(&sql[i], 1)));
      ++i;
    }
  }
  return out;
}

// The file may hold the game's tables (saved_state and the tables of the leaderboard, the reminders,
// the online account and its pending uploads, each kept by its own back end) and nothing else: no other
// table, view, trigger or index. A trigger could wipe the rows or hang every write, a view or an index on an
// expression could run code of the file's choosing. Each table must be the one the game makes, as its CREATE
// statement shows: a CHECK that refuses every write would lose them all, a type on the value
// column would turn the text "12" into the integer 12, and a rowid table is another layout. An
// empty database is accepted and gets the table. Sets `needsTable` when saved_state is missing.
void checkShape(Attempt& a, bool& needsTable) {
  needsTable = false;
  struct GameTable {
    const char* name;
    const char* sql;
  };
  static const GameTable kTables[] = {{"saved_state", SqliteStore::kSavedStateTable},
                                      {"leaderboard", SqliteStore::kLeaderboardTable},
                                      {"notifications", SqliteStore::kNotificationsTable},
                                      {"online_account", SqliteStore::kOnlineAccountTable},
                                      {"pending_uploads", SqliteStore::kPendingUploadsTable}};
  Statement objects(a.db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
  if (objects.prepared() != SQLITE_OK) return fail(a, objects.prepared(), "reading the schema");
  int rc;
  bool table = false;
  while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
    const std::string type = columnText(objects.get(), 0), name = columnText(objects.get(), 1),
                      of = columnText(objects.get(), 2), sql = columnText(objects.get(), 3);
    const auto game = std::find_if(std::begin(kTables), std::end(kTables),
                                   [&](const GameTable& t) { return type == "table" && name == t.name; });
    if (game != std::end(kTables)) {
      if (normalisedSql(sql) != normalisedSql(game->sql)) {
        constexpr std::size_t kShown = 120;  // characters of the statement in the log line
        return failShape(a, name + " is not the table the game makes (" +
                                (sql.size() > kShown ? sql.substr(0, kShown) + "..." : sql) + ")");
      }
      table = table || name == "saved_state";
      continue;
    }
    // SQLite's own index for a primary key of a rowid table (which the statements above rule out).
    if (type == "index" && name == "sqlite_autoindex_saved_state_1" && of == "saved_state") continue;
    if (type == "index" && name == "sqlite_autoindex_leaderboard_1" && of == "leaderboard") continue;
    if (type == "index" && name == "sqlite_autoindex_online_account_1" && of == "online_account") continue;
    if (type == "table" && name.rfind("sqlite_", 0) == 0) continue;  // SQLite's statistics tables
    std::string what = type + " \"" + name + "\"";
    if (what.size() > 80) what = what.substr(0, 80) + "...";
    return failShape(a, "it holds objects other than the saved_state table (" + what + ")");
  }
  if (rc != SQLITE_DONE) return fail(a, rc, "reading the schema");
  needsTable = !table;
}

// Opens `path` and checks it before changing anything in it, so that a file moved aside keeps
// the bytes it had.
// `readOnly` opens without write access, for a file that exists but cannot be written; with
// `immutable` SQLite also takes no locks, which a read-only folder cannot hold.
Attempt openChecked(const std::string& path, bool readOnly = false, bool immutable = false) {
  Attempt a;
  // Looked at before SQLite opens the path: its read-only open of a FIFO waits for a writer for
  // ever. (A FIFO swapped in within the microseconds between is not guarded against.)
  if (path != kMemory) {
    if (std::string why = saveFileRefusal(path); !why.empty()) {
      a.verdict = Verdict::unusable;
      a.reason = std::move(why);
      return a;
    }
  }
  const int flags = readOnly ? SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0)
                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const std::string name = immutable ? SqliteStore::immutableUri(path) : path;
  const int rc = sqlite3_open_v2(name.c_str(), &a.db, flags, nullptr);
  if (rc != SQLITE_OK) {
    fail(a, rc, "open");
    sqlite3_close_v2(a.db);
    a.db = nullptr;
    return a;
  }
  sqlite3_extended_result_codes(a.db, 1);
  sqlite3_busy_timeout(a.db, SqliteStore::kBusyTimeoutMs);
  // No value of the game's comes near this; a larger one stops the read rather than fill memory.
  sqlite3_limit(a.db, SQLITE_LIMIT_LENGTH, SqliteStore::kMaxValueBytes);
  // A rejected file is closed again; closing must not checkpoint a log into it.
  sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
  // The file is outside input: no writes to the schema through SQL, no functions of the file's
  // choosing in its schema, and no statement that runs on and on.
  sqlite3_db_config(a.db, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
  sqlite3_db_config(a.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
  sqlite3_exec(a.db, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
  sqlite3_progress_handler(a.db, 1000, cutOff, nullptr);
  arm();

  bool needsTable = false;
  checkIntegrity(a);
  if (a.verdict == Verdict::ok) checkShape(a, needsTable);
  if (readOnly) {
    if (a.verdict != Verdict::ok) {
      sqlite3_close_v2(a.db);
      a.db = nullptr;
    }
    return a;
  }
  if (a.verdict == Verdict::ok) {
    // WAL makes each commit an append without an fsync at synchronous=NORMAL: a crash of the
    // process loses nothing committed. A file system without shared memory keeps the old
    // journal, which is slower but just as correct, so the answer is not checked.
    sqlite3_exec(a.db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The log is copied into the file every few hundred KiB and cut back after, not left to grow
    // to SQLite's 4 MiB: a small file system would fill, and every write after fail.
    const std::string bounds =
        "PRAGMA wal_autocheckpoint=" + std::to_string(SqliteStore::kWalCheckpointPages) +
        "; PRAGMA journal_size_limit=" + std::to_string(SqliteStore::kWalLimitBytes);
    sqlite3_exec(a.db, bounds.c_str(), nullptr, nullptr, nullptr);
    const int sync = sqlite3_exec(a.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (sync != SQLITE_OK) fail(a, sync, "setting synchronous");
  }
  if (a.verdict == Verdict::ok && needsTable) {
    const int made = sqlite3_exec(a.db, SqliteStore::ifMissing(SqliteStore::kSavedStateTable).c_str(),
                                  nullptr, nullptr, nullptr);
    if (made != SQLITE_OK) fail(a, made, "creating saved_state");
  }
  if (a.verdict != Verdict::ok) {
    sqlite3_close_v2(a.db);
    a.db = nullptr;
    return a;
  }
  sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
  return a;
}

// ---- Moving a bad file aside ----

bool taken(const std::string& target) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec))) return true;
  for (const char* side : kSidecars) {
    if (fs::exists(fs::symlink_status(target + side, ec))) return true;
  }
  return false;
}

// Renames `path` and its sidecar files. Gives the new name, or an empty string and `error`.
std::string moveAside(const std::string& path, Ticks ticks, std::string& error) {
  const std::string base = path + ".corrupt-" + std::to_string(ticks);
  std::string target = base;
  for (int n = 1; taken(target); ++n) {
    if (n > 1000) {
      error = "every name like " + base + " is taken";
      return {};
    }
    target = base + "." + std::to_string(n);
  }
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    error = "renaming it failed: " + ec.message();
    return {};
  }
  for (const char* side : kSidecars) {
    const std::string from = path + side;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, target + side, ec);
    // A log or journal left behind would be played into the fresh file, so drop it instead.
    if (ec) fs::remove(from, ec);
  }
  return target;
}

sqlite3* openMemory() {
  Attempt a = openChecked(kMemory);
  return a.db;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// A connection that SQLite opened read-only although write access was asked for: the file or its
// folder is not writable.
bool isReadOnly(sqlite3* db) { return sqlite3_db_readonly(db, "main") == 1; }

// Opens an existing file that cannot be written, to show what it holds. Null when even that fails.
sqlite3* openForReading(const std::string& path) {
  Attempt a = openChecked(path, /*readOnly=*/true);
  if (a.verdict == Verdict::ok) return a.db;
  a = openChecked(path, /*readOnly=*/true, /*immutable=*/true);
  return a.verdict == Verdict::ok ? a.db : nullptr;
}

}  // namespace

// ---- open() ----

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, Clock& clock, KeyTest integerKey) {
  const auto make = [&](sqlite3* db, std::string at, std::string target) {
    return std::unique_ptr<SqliteStore>(new SqliteStore(db, std::move(at), std::move(target), integerKey));
  };
  const auto inMemory = [&](const std::string& why) {
    sayAlways(why);
    return make(openMemory(), kMemory, {});
  };
  // Values wait in memory, and each retry tries the file again.
  const auto detached = [&](sqlite3* reading, const std::string& why) {
    sayAlways(why);
    return make(reading, reading ? path : kMemory, path);
  };
  if (path == kMemory) return make(openMemory(), kMemory, {});
  if (path.empty()) return inMemory("saved state: no file named; values stay in memory this session");

  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);  // a failure shows when the open fails

  Attempt first = openChecked(path);
  if (first.verdict == Verdict::ok && isReadOnly(first.db)) {
    return detached(first.db, "saved state: " + path +
                                  " cannot be written; showing what it holds, new values wait in memory and "
                                  "are written when it can be");
  }
  if (first.verdict == Verdict::ok) return make(first.db, path, path);
  if (first.verdict == Verdict::unreadable) {
    // A file too large or too slow to check in time may still hold the player's progress.
    auto store = inMemory("saved state: " + path + " could not be read whole (" + first.reason +
                          "); left it untouched, this session's values stay in memory");
    store->untouched_ = true;
    return store;
  }
  if (first.verdict == Verdict::unusable) {
    // Lack of space or permission is no corruption: the file stays where it is, untouched.
    sqlite3* reading = exists(path) ? openForReading(path) : nullptr;
    if (reading) {
      return detached(reading, "saved state: cannot open " + path + " for writing (" + first.reason +
                                   "); showing what it holds, new values wait in memory and are written when "
                                   "it can be");
    }
    return detached(nullptr, "saved state: cannot open " + path + " (" + first.reason +
                                 "); left it as it is, values wait in memory and are written when it can be");
  }

  std::string error;
  const std::string moved = moveAside(path, clock.now(), error);
  if (moved.empty()) {
    return inMemory("saved state: " + path + " is not a usable save (" + first.reason +
                    ") and could not be moved aside (" + error + "); values stay in memory this session");
  }
  // From here the path is free of the bad file: a fresh one that fails to open is retried later.
  Attempt fresh = openChecked(path);
  if (fresh.verdict != Verdict::ok) {
    return detached(nullptr, "saved state: " + path + " was not a usable save (" + first.reason +
                                 "); moved it to " + moved + ", but a fresh file failed too (" +
                                 fresh.reason + "); values wait in memory and are written when it can be");
  }
  say("saved state: " + path + " was not a usable save (" + first.reason + "); moved it to " + moved +
      " and started a fresh store at " + path);
  return make(fresh.db, path, path);
}

// ---- The store ----

SqliteStore::SqliteStore(sqlite3* db, std::string path, std::string target, KeyTest integerKey)
    : integerKey_(std::move(integerKey)), db_(db), path_(std::move(path)), target_(std::move(target)) {
  detached_ = !target_.empty() && (!db_ || path_ == kMemory || isReadOnly(db_));
  if (detached_) {
    if (db_) load();  // a file that can only be read still shows what it holds
    return;
  }
  if (!db_) {
    say("saved state: not even an in-memory database could be made; values live in a plain map");
    return;
  }
  if (!prepareWrites()) {
    say(std::string("saved state: cannot prepare writes to ") + path_ + " (" + sqlite3_errmsg(db_) +
        "); values stay in memory this session");
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return;
  }
  load();
}

std::string SqliteStore::immutableUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '?' || c == '#' || c == '%' || u < 0x20 || u >= 0x7f) {
      constexpr char hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += hex[u >> 4];
      uri += hex[u & 15];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

std::string SqliteStore::ifMissing(std::string_view createTable) {
  constexpr std::string_view kCreate = "CREATE TABLE ";
  std::string sql(createTable);
  if (sql.compare(0, kCreate.size(), kCreate) == 0) sql.insert(kCreate.size(), "IF NOT EXISTS ");
  return sql;
}

SqliteStore::~SqliteStore() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  if (db_) sqlite3_close_v2(db_);
}

bool SqliteStore::prepareWrites() {
  const unsigned flags = SQLITE_PREPARE_PERSISTENT;
  const int a = sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO saved_state(key, value) VALUES(?1, ?2)", -1,
                                   flags, &upsert_, nullptr);
  const int b =
      sqlite3_prepare_v3(db_, "DELETE FROM saved_state WHERE key = ?1", -1, flags, &delete_, nullptr);
  if (a == SQLITE_OK && b == SQLITE_OK) return true;
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  upsert_ = delete_ = nullptr;
  return false;
}

bool SqliteStore::reattach() {
  Attempt a = openChecked(target_);
  if (a.verdict == Verdict::unreadable) {
    letGo(target_ + " could not be read whole (" + a.reason + ")");
    return false;
  }
  if (a.verdict != Verdict::ok) return false;
  if (isReadOnly(a.db)) {
    sqlite3_close_v2(a.db);
    return false;
  }
  sqlite3* previous = db_;
  db_ = a.db;
  if (!prepareWrites()) {
    sqlite3_close_v2(db_);
    db_ = previous;
    return false;
  }
  if (previous) sqlite3_close_v2(previous);
  path_ = target_;
  detached_ = false;
  // What the file holds and this session has not written since (a file that could not be read
  // at all at open has not been shown yet). A file read only in part is let go.
  load();
  return !untouched_;
}

void SqliteStore::load() {
  std::string why;
  if (!readRows(why)) return letGo(why);
  attachTables();
}

bool SqliteStore::attachTables() {
  for (Table* table : tables_) {
    arm();
    if (!table->attach(db_, !detached_)) {
      letGo("reading " + path_ + " stopped early (" + table->describe({}) + ")");
      return false;
    }
  }
  return true;
}

bool SqliteStore::readRows(std::string& why) {
  arm();
  Statement all(db_, "SELECT key, value FROM saved_state");
  if (all.prepared() != SQLITE_OK) {
    // A file that can only be read and has no table yet holds nothing to lose.
    say(std::string("saved state: cannot read ") + path_ + " (" + sqlite3_errmsg(db_) + "); starting empty");
    return true;
  }
  // Read whole before any of it is used: a save read in part would be written over with defaults.
  std::vector<std::pair<std::string, MemoryStore::Value>> rows;
  int converted = 0, ignored = 0, rc;
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = all.get();
    std::string key = columnText(row, 0);
    // A key written in this session is newer than the file's row.
    if (pending_.find(key) != pending_.end()) continue;
    constexpr auto lo = std::numeric_limits<std::int32_t>::min(),
                   hi = std::numeric_limits<std::int32_t>::max();
    switch (sqlite3_column_type(row, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(row, 1);
        if (v < lo || v > hi) ++converted;
        rows.emplace_back(std::move(key), static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v));
        break;
      }
      case SQLITE_FLOAT: {
        const double v = std::trunc(sqlite3_column_double(row, 1));
        ++converted;
        rows.emplace_back(std::move(key), std::isnan(v) ? 0
                                          : v <= lo     ? lo
                                          : v >= hi     ? hi
                                                        : static_cast<std::int32_t>(v));
        break;
      }
      case SQLITE_TEXT:
        if (integerKey_ && integerKey_(key)) {
          if (const auto n = readTextAsInteger(key, columnText(row, 1)))
            rows.emplace_back(std::move(key), *n);
        } else {
          rows.emplace_back(std::move(key), columnText(row, 1));
        }
        break;
      default:  // BLOB, or NULL from a table that lost its constraint
        ++ignored;
        break;
    }
  }
  if (rc != SQLITE_DONE) {
    why = "reading " + path_ + " stopped early after " + std::to_string(rows.size()) + " keys (" +
          sqlite3_errmsg(db_) + ")";
    return false;
  }
  for (auto& [key, value] : rows) {
    if (auto* i = std::get_if<std::int32_t>(&value)) {
      mirror_.setInt(key, *i);
    } else {
      mirror_.setString(key, std::get<std::string>(value));
    }
  }
  if (converted + ignored > 0) {
    say("saved state: " + path_ + " holds values of other types; read " + std::to_string(converted) +
        " as 32-bit integers, ignored " + std::to_string(ignored) + " blobs");
  }
  return true;
}

void SqliteStore::letGo(const std::string& why) {
  sayAlways("saved state: " + why + "; left " + (target_.empty() ? path_ : target_) +
            " untouched, this session's values stay in memory");
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  upsert_ = delete_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = openMemory();
  path_ = kMemory;
  target_.clear();
  detached_ = false;
  untouched_ = true;
  // What waited for the file has nowhere to go now; the line above has said so.
  pending_.clear();
  pendingRows_.clear();
  if (db_ && !prepareWrites()) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  if (db_)
    for (Table* table : tables_) table->attach(db_, true);
}

std::optional<std::int32_t> SqliteStore::readTextAsInteger(const std::string& key, const std::string& text) {
  // Written by hand or by another program: a decimal whole number reads as that number, anything
  // else as absent. The row itself is left as it is until the key is written.
  std::int32_t n = 0;
  const char* end = text.data() + text.size();
  const char* digits = text.data() + (text.size() > 1 && text[0] == '-' ? 1 : 0);
  const auto [stop, ec] = std::from_chars(text.data(), end, n);
  const bool whole = digits != end && std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; }) &&
                     ec == std::errc() && stop == end;
  constexpr std::size_t kShown = 40;  // characters of the text in the log line
  say("saved state: \"" + key + "\" holds the text \"" +
      (text.size() > kShown ? text.substr(0, kShown) + "..." : text) +
      "\" where a whole number belongs; reading it as " +
      (whole ? std::to_string(n) : std::string("absent")));
  if (!whole) return std::nullopt;
  return n;
}

bool SqliteStore::writeKey(std::string_view key) {
  // An empty view may have a null data(), which SQLite would bind as NULL rather than "".
  const auto bindText = [](sqlite3_stmt* s, int i, std::string_view text) {
    return sqlite3_bind_text64(s, i, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
  };
  const MemoryStore::Value* value = mirror_.find(key);
  sqlite3_stmt* s = value ? upsert_ : delete_;
  arm();
  int rc = bindText(s, 1, key);
  if (rc == SQLITE_OK && value) {
    if (const auto* i = std::get_if<std::int32_t>(value)) {
      rc = sqlite3_bind_int(s, 2, *i);
    } else {
      rc = bindText(s, 2, std::get<std::string>(*value));
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_DONE;
}

void SqliteStore::failed(const std::string& what) {
  if (hasPending()) return;  // a run of failures is logged once
  // While writes fail they no longer wait for a lock: a frame must not stall on each one. The
  // retries on the timer and the flush at the end take care of them.
  sqlite3_busy_timeout(db_, 0);
  sayAlways("saved state: could not write " + what + " to " + path_ + " (" + sqlite3_errmsg(db_) +
            "); keeping it in memory and retrying, further failures not logged");
}

void SqliteStore::persist(std::string_view key) {
  if (detached_) {  // the line at open has said that values wait
    if (pending_.find(key) == pending_.end()) pending_.emplace(key);
    return;
  }
  if (!db_) return;
  if (!writeKey(key)) {
    failed("\"" + std::string(key) + "\"");
    if (pending_.find(key) == pending_.end()) pending_.emplace(key);
    return;
  }
  if (!hasPending()) return;
  std::size_t stored = 0;
  if (const auto it = pending_.find(key); it != pending_.end()) {
    pending_.erase(it);
    stored = 1;
  }
  retryPending(stored);
}

void SqliteStore::writeRow(Table& table, std::string_view key) {
  std::pair<Table*, std::string> entry{&table, std::string(key)};
  if (detached_) {
    pendingRows_.insert(std::move(entry));
    return;
  }
  if (!db_) return;
  arm();
  if (!table.writeRow(db_, key)) {
    failed(table.describe(key));
    pendingRows_.insert(std::move(entry));
    return;
  }
  if (!hasPending()) return;
  retryPending(pendingRows_.erase(entry));
}

void SqliteStore::addTable(Table& table) {
  tables_.push_back(&table);
  arm();
  if (db_ && !table.attach(db_, !detached_))
    letGo("reading " + path_ + " stopped early (" + table.describe({}) + ")");
}

void SqliteStore::removeTable(Table& table) {
  tables_.erase(std::remove(tables_.begin(), tables_.end(), &table), tables_.end());
  for (auto it = pendingRows_.begin(); it != pendingRows_.end();)
    it = it->first == &table ? pendingRows_.erase(it) : std::next(it);
}

std::vector<std::string> SqliteStore::keysStartingWith(std::string_view prefix) const {
  std::vector<std::string> keys;
  mirror_.forEach([&](std::string_view key, const MemoryStore::Value&) {
    if (key.substr(0, prefix.size()) == prefix) keys.emplace_back(key);
  });
  return keys;
}

bool SqliteStore::retryPending(std::size_t stored) {
  if (detached_) {
    if (!reattach()) return false;
    say("saved state: " + path_ + " can be written again");
  }
  if (!db_) return false;
  // On a full disk, emptying the log into the file may make the room the writes need.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (!writeKey(*it)) return false;  // still failing: stay quiet, keep the rest for later
    it = pending_.erase(it);
    ++stored;
  }
  for (auto it = pendingRows_.begin(); it != pendingRows_.end();) {
    arm();
    if (!it->first->writeRow(db_, it->second)) return false;
    it = pendingRows_.erase(it);
    ++stored;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (stored > 0)
    say("saved state: writes to " + path_ + " work again; stored " + std::to_string(stored) +
        " keys whose writes had failed");
  return true;
}

void SqliteStore::setInt(std::string_view key, std::int32_t value) {
  mirror_.setInt(key, value);
  persist(key);
}

void SqliteStore::setString(std::string_view key, std::string_view value) {
  mirror_.setString(key, value);
  persist(key);
}

void SqliteStore::deleteKey(std::string_view key) {
  // The row goes even when the mirror lacks the key: it may hold a blob that load() ignored.
  mirror_.deleteKey(key);
  persist(key);
}

void SqliteStore::save() {
  if (hasPending()) retryPending(0);
}

void SqliteStore::checkpoint() {
  if (!db_ || detached_) return;
  arm();
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool SqliteStore::flush(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (hasPending()) {
    if (retryPending(0)) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string file = target_.empty() ? path_ : target_;
  for (const auto& key : pending_)
    sayAlways("saved state: \"" + key + "\" could not be written to " + file +
              " and is lost when the game ends");
  for (const auto& [table, key] : pendingRows_)
    sayAlways("saved state: " + table->describe(key) + " could not be written to " + file +
              " and is lost when the game ends");
  return !hasPending();
}

}  // namespace brak
