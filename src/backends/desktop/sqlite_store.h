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
// - a write that fails (disk full, file locked by another process) keeps the value in the mirror
//   and remembers the key. The first failure logs one line, later ones stay quiet until a write
//   gets through again; then the remembered keys are written too and one line says so. save()
//   retries them, and flush() retries them for a bounded time and logs each key left unwritten.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/memory_store.h"
#include "platform/clock.h"
#include "platform/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brak {

class SqliteStore final : public Store {
 public:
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
  // Every write is already committed, so this only retries writes that failed. It runs no WAL
  // checkpoint: that costs an fsync, and SQLite checkpoints by itself as the log grows.
  void save() override;
  // Retries the waiting writes until they are stored or `wait` has passed, then logs each key
  // still unwritten. For the end of a session. True when nothing is left waiting.
  bool flush(std::chrono::milliseconds wait);
  // Values are waiting for the file (a write failed, or the file cannot be written at all).
  bool hasPending() const { return !pending_.empty(); }
  // False while the file cannot be written at all: progress cannot be saved right now.
  bool canWrite() const { return !detached_; }

  // The database in use: the path given to open(), or ":memory:" after a fall-back.
  const std::string& path() const { return path_; }

  // How long a write waits for a lock that another connection holds, in milliseconds. Short,
  // because a write runs inside a frame; a write that times out counts as a failed write.
  static constexpr int kBusyTimeoutMs = 50;

 private:
  SqliteStore(sqlite3* db, std::string path, std::string target, KeyTest integerKey);

  // Reads every row into the mirror, except keys that wait to be written.
  void load();
  bool prepareWrites();
  void readTextAsInteger(const std::string& key, const std::string& text);
  // Opens target_ for writing in place of a read-only or missing connection.
  bool reattach();
  // Makes the row for `key` match the mirror: written when present, deleted when absent.
  bool writeRow(std::string_view key);
  void persist(std::string_view key);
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
  // Keys whose last write did not reach the database. Not empty means "failing": quiet logs.
  std::set<std::string, std::less<>> pending_;
};

}  // namespace brak
