// The saved state on disk: one SQLite 3 file with the table saved_state(key, value), read once
// at open into a memory mirror that serves every read, and written through on every write.
//
// What happens to bad input, all of it logged through brak::logLine and none of it fatal:
// - a file that is not a database, fails its integrity check, or whose saved_state table has
//   another shape is moved aside as <name>.corrupt-<ticks> (with its -wal, -shm and -journal
//   files as <name>.corrupt-<ticks>-wal and so on, so the pair still opens together) and a fresh
//   store begins: one log line names both paths. If <name>.corrupt-<ticks> is taken, ".1", ".2"...
//   is appended rather than overwrite an earlier one;
// - a file that holds anything besides the saved_state table (a trigger, a view, an index, another
//   table) is moved aside the same way: such objects run code of the file's choosing on writes.
//   Every statement is cut off after a second, and the file is opened defensively (no writes to
//   the schema, no untrusted functions);
// - a file that exists but cannot be written (no permission, a read-only folder) is never moved
//   aside: it is opened read-only to show what it holds, and new values wait in memory. A file that
//   cannot be opened at all, or a fresh file that cannot be created, leaves the store empty with
//   new values waiting the same way. One log line says so; every retry tries the file again and,
//   once it can be written, stores the waiting values;
// - a text value found in the file under a key that `integerKey` says holds a whole number reads
//   as that number when it is written in decimal, else as absent, with one log line naming the key;
// - a value stored by another writer as REAL is read as an integer, truncated toward zero, and an
//   INTEGER outside 32 bits is clamped; a BLOB value is ignored (the key reads as absent). One log
//   line at open counts what was converted or ignored;
// - a path that is not a regular file (a FIFO, a device, a folder), or has such a thing where its
//   -wal, -shm or -journal file belongs, is never opened: reading a FIFO would wait for ever. The
//   store starts empty with values waiting, as for a file that cannot be opened;
// - a saved_state, leaderboard or notifications table whose CREATE statement is not the one the
//   game makes (a CHECK that refuses every write, a default, another type) is a bad shape;
// - a file whose reading stops early (a value past kMaxValueBytes, a read cut off after a second)
//   is never written: what was read is dropped, the store runs in memory and the file keeps every
//   byte it had, for a later start to read whole. One log line says so;
// - a write that fails (disk full, file locked by another process) keeps the value in the mirror
//   and remembers the key. The first failure logs one line, later ones stay quiet until a write
//   gets through again; then the remembered keys are written too and one line says so. save()
//   retries them, and flush() retries them for a bounded time and logs each key left unwritten.
//   Lines about values not written go through logAlways: no flood of other lines holds them back.
//   The game's other tables in the file (the leaderboard) write through the same connection as
//   a Table, so that their rows wait and are retried the same way.
//
// The write-ahead log is kept small: SQLite checkpoints it every kWalCheckpointPages pages and
// cuts it back to kWalLimitBytes, and checkpoint() empties it (the game calls it at scene loads),
// so that a small file system never fills with log.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brak {

class SqliteStore final : public Store {
 public:
  // Another table of the game's in the save file, kept by its own back end, whose rows are written
  // through this store's connection. The store remembers the rows whose writes failed and retries
  // them with its own keys.
  class Table {
   public:
    virtual ~Table() = default;
    // The store has a connection (at addTable, and whenever the file is opened anew): make the
    // table when `writable` and it is missing, and read its rows, except those waiting to be
    // written. False when reading stopped early: the store then leaves the file untouched.
    virtual bool attach(sqlite3* db, bool writable) = 0;
    // Makes the row of `key` in `db` match what the table holds in memory. True when it did.
    virtual bool writeRow(sqlite3* db, std::string_view key) = 0;
    // The row as log lines name it, such as: the leaderboard score "leaderboard_city_level".
    virtual std::string describe(std::string_view key) const = 0;
  };

  // Opens or creates the store at `path`, making missing parent folders. ":memory:" gives a
  // private in-memory database. Never fails: the worst case is an in-memory store. `clock`
  // gives the ticks in the name of a file moved aside; it is not kept.
  // `integerKey`, when given, tells the keys that hold whole numbers (the game knows them).
  using KeyTest = std::function<bool(std::string_view key)>;
  static std::unique_ptr<SqliteStore> open(const std::string& path, Clock& clock, KeyTest integerKey = {});

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::int32_t getInt(std::string_view key) override { return mirror_.getInt(key); }
  std::string getString(std::string_view key) override { return mirror_.getString(key); }
  bool hasKey(std::string_view key) override { return mirror_.hasKey(key); }
  void setInt(std::string_view key, std::int32_t value) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  // Every write is already committed, so this only retries writes that failed.
  void save() override;
  // Copies the write-ahead log into the file and empties it (a TRUNCATE checkpoint). It costs an
  // fsync, so the game runs it at scene loads rather than after each write.
  void checkpoint();
  // Retries the waiting writes until they are stored or `wait` has passed, then logs each key
  // still unwritten. For the end of a session. True when nothing is left waiting.
  bool flush(std::chrono::milliseconds wait);
  // Values are waiting for the file (a write failed, or the file cannot be written at all).
  bool hasPending() const { return !pending_.empty() || !pendingRows_.empty(); }
  // False while the file cannot be written at all, or is left alone because it could be read only
  // in part: progress cannot be saved right now.
  bool canWrite() const { return !detached_ && !untouched_; }

  // Registers `table` (which must outlive its registration) and attaches it to the connection.
  void addTable(Table& table);
  void removeTable(Table& table);
  // Writes the row `key` of `table`; a failure keeps it waiting as a failed key write does.
  void writeRow(Table& table, std::string_view key);
  // The keys held that begin with `prefix`, in key order.
  std::vector<std::string> keysStartingWith(std::string_view prefix) const;

  // The database in use: the path given to open(), or ":memory:" after a fall-back.
  const std::string& path() const { return path_; }

  // How long a write waits for a lock that another connection holds, in milliseconds. Short,
  // because a write runs inside a frame; a write that times out counts as a failed write.
  static constexpr int kBusyTimeoutMs = 50;
  // The game's tables in the file as SQLite keeps their CREATE statements (without "IF NOT
  // EXISTS"). A table of one of these names must be exactly this, but for blanks, the case of its
  // words and quotes around plain names: a CHECK, a default or another type is a bad shape.
  static constexpr const char* kSavedStateTable =
      "CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
  static constexpr const char* kLeaderboardTable =
      "CREATE TABLE leaderboard(level TEXT PRIMARY KEY NOT NULL, player TEXT NOT NULL, score INTEGER NOT "
      "NULL, set_at TEXT NOT NULL) WITHOUT ROWID";
  // As ScheduledNotifications makes it (backends/desktop/scheduled_notifications.cpp).
  static constexpr const char* kNotificationsTable =
      "CREATE TABLE notifications(id INTEGER PRIMARY KEY NOT NULL, channel TEXT NOT NULL, title TEXT NOT "
      "NULL, message TEXT NOT NULL, due INTEGER NOT NULL, repeat_seconds REAL NOT NULL)";
  // As OnlineLeaderboard makes them (backends/desktop/online_leaderboard.cpp): the player's account
  // on each leaderboard server, and the runs waiting to be uploaded to one.
  static constexpr const char* kOnlineAccountTable =
      "CREATE TABLE online_account(server TEXT PRIMARY KEY NOT NULL, player INTEGER NOT NULL, name TEXT NOT "
      "NULL, signed_in INTEGER NOT NULL) WITHOUT ROWID";
  static constexpr const char* kPendingUploadsTable =
      "CREATE TABLE pending_uploads(id INTEGER PRIMARY KEY NOT NULL, server TEXT NOT NULL, level TEXT NOT "
      "NULL, score INTEGER NOT NULL, end_frame INTEGER NOT NULL, replay BLOB NOT NULL)";
  // `createTable` (one of the above) as a statement that makes the table only when it is missing.
  static std::string ifMissing(std::string_view createTable);
  // An SQLite URI that opens `path` read-only without taking locks (for a file that cannot be
  // written): the characters a URI gives meaning to are escaped.
  static std::string immutableUri(const std::string& path);

  // The longest value (or row) read or written, in bytes. The game's values are a few bytes; a
  // larger one is outside input, and a file holding it counts as read only in part.
  static constexpr int kMaxValueBytes = 1 << 20;
  // SQLite checkpoints the write-ahead log once it holds this many pages (4 KiB each) and, after a
  // checkpoint, cuts the log's file back to kWalLimitBytes.
  static constexpr int kWalCheckpointPages = 64;
  static constexpr int kWalLimitBytes = 256 << 10;

 private:
  SqliteStore(sqlite3* db, std::string path, std::string target, KeyTest integerKey);

  // Reads every row into the mirror, except keys that wait to be written, then attaches the tables.
  // When reading stops early the mirror is left as it was and the file is let go (untouched).
  void load();
  // Reads saved_state; false (and nothing applied, `why` set) when reading stopped early.
  bool readRows(std::string& why);
  // Gives up the file: a fresh in-memory database in its place, never retried. Logs `why`.
  void letGo(const std::string& why);
  bool attachTables();
  bool prepareWrites();
  // Logs the text found; gives its number when it is plain decimal.
  std::optional<std::int32_t> readTextAsInteger(const std::string& key, const std::string& text);
  // Opens target_ for writing in place of a read-only or missing connection.
  bool reattach();
  // Makes the row for `key` match the mirror: written when present, deleted when absent.
  bool writeKey(std::string_view key);
  void persist(std::string_view key);
  // A write of `what` failed: logs the first failure of a run (before it is remembered).
  void failed(const std::string& what);
  // Writes the keys of pending_; when all get through, logs that `stored` + they are stored.
  bool retryPending(std::size_t stored);

  KeyTest integerKey_;
  MemoryStore mirror_;
  sqlite3* db_ = nullptr;  // null only if not even an in-memory database could be made
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  std::string path_;
  // The file asked for; empty for ":memory:" and files moved aside that could not be replaced.
  std::string target_;
  // The file cannot be written: values wait in pending_ and every retry reopens target_.
  bool detached_ = false;
  // The file could be read only in part: it is never written this session, nor tried again.
  bool untouched_ = false;
  // Keys whose last write did not reach the database. Not empty means "failing": quiet logs.
  std::set<std::string, std::less<>> pending_;
  // The same for the rows of the tables.
  std::set<std::pair<Table*, std::string>> pendingRows_;
  std::vector<Table*> tables_;
};

}  // namespace brak
