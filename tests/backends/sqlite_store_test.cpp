// The saved-state back ends. Sections: helpers; the store contract, run against every Store;
// SqliteStore on real files (persistence, SQLite types, bad files, failed writes, a killed
// writer); the default save path.

#include "backends/desktop/sqlite_store.h"
#include "backends/desktop/local_leaderboard.h"
#include "backends/desktop/scheduled_notifications.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/save_path.h"
#include "engine/memory_store.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace brak {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// ManualClock starts at this value, and the bad-file tests build the name they expect from it: a
// file moved aside from saved_state.db becomes saved_state.db.corrupt-638000000000000000. A test
// that gave the store another clock value would look for the wrong name.
constexpr Ticks kTicks = 638'000'000'000'000'000;  // a date in 2022
// The two ends of the 32-bit range serve twice: as values that must round-trip exactly, and as the
// limits to which larger numbers found in a file are clamped.
constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();

// ---- Helpers ----

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
 public:
  // mkdtemp writes the folder's real name over the six X characters, so it needs a writable string
  // of its own. ADD_FAILURE is used because the ASSERT macros return from the function and cannot
  // be used in a constructor.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "brak_store_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  // The error_code overload keeps remove_all from throwing on a file system error; an exception
  // leaving a destructor would end the whole test program.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would name the same folder, and the first of the two to be destroyed would delete it
  // under the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// A second, plain SQLite connection, to see what the store really wrote.
class RawDb {
 public:
  // The CREATE flag lets the make functions below build a database from nothing, while the checks
  // open one the store has already written.
  explicit RawDb(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << path;
    }
  }
  // SQLite accepts a null handle here and does nothing, so a failed open needs no special case.
  ~RawDb() { sqlite3_close_v2(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // The string may hold several statements separated by semicolons, which run in order until one
  // fails. A failure marks the test as failed but does not stop it. The message belongs to SQLite
  // and has to go back through sqlite3_free, which accepts null.
  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    sqlite3_free(error);
  }
  // The first column of the first row as text, with `key` bound to ?1 if given; "<none>" if no row.
  std::string text(const std::string& sql, const std::string& key = {}) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return "<error>";
    }
    // An empty key means that nothing is bound, so this helper cannot look up the empty key: an
    // unbound ?1 is NULL, and "key = NULL" matches no row. SQLITE_TRANSIENT makes SQLite take its
    // own copy of the text.
    if (!key.empty()) sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::string out = "<none>";
    if (sqlite3_step(s) == SQLITE_ROW) {
      // Asking for text converts a number, so a stored integer 1234 comes back as "1234"; tests
      // that care about the stored type ask for typeof(value) instead. The byte count is read
      // after the conversion and used as the length, which keeps text with a NUL inside whole.
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out = t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, 0))) : "<null>";
    }
    sqlite3_finalize(s);
    return out;
  }
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A file that does not exist reads as an empty string, without an error.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file when
// the function returns and a store can be opened on it at once.
void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The generator's sequence is fixed by the C++ standard, so a given seed yields the same bytes on
// every run and a failure can be repeated. Each byte is the low 8 bits of one draw.
std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xff);
  return out;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Keys that break naive SQL, trimming, case folding or C strings. Each must stay its own key.
const std::vector<std::string>& oddKeys() {
  // The tests write every key before reading any back, so two keys that a store mixes up show as a
  // wrong value. The s suffix on "nul\0inside" keeps its 10 bytes; a plain literal would end at
  // the NUL and become a duplicate of "nul", the entry after it.
  static const std::vector<std::string> keys = {
      "",  // the empty key is a key like any other
      " ",
      "trailing ",
      "trailing",
      "Trailing",
      "with space",
      "quote'",
      "double\"quote",
      "x'); DROP TABLE saved_state;--",
      "%_*?",
      "ключ",
      "車の名前🚗",
      "line\nbreak",
      "nul\0inside"s,
      "nul",
  };
  return keys;
}

// ---- The store contract ----

struct MemoryMaker {
  // A maker owns a store and whatever it depends on, and hands it out through get(), the one call
  // that the StoreContract fixture makes on it.
  MemoryStore store;
  Store& get() { return store; }
};

// Members are initialised in the order they are declared and destroyed in reverse. The clock has
// to come before the store, because open() takes it.
struct SqliteMemoryMaker {
  ManualClock clock{kTicks};
  std::unique_ptr<SqliteStore> store = SqliteStore::open(":memory:", clock);
  Store& get() { return *store; }
};

// The order matters at both ends: the folder and the clock exist before the store opens its file,
// and the store is gone before TempDir deletes the folder.
struct SqliteFileMaker {
  TempDir dir;
  ManualClock clock{kTicks};
  std::unique_ptr<SqliteStore> store = SqliteStore::open(dir.file("saved_state.db"), clock);
  Store& get() { return *store; }
};

// GoogleTest builds a new fixture for each test, so each one begins with a new maker and an empty
// store. The maker is declared before the reference because get() is called on it while the
// fixture is being built.
template <class Maker>
class StoreContract : public ::testing::Test {
 protected:
  Maker maker;
  Store& store = maker.get();
};

// The last return is the fallback: a maker added to the list without a line here would be reported
// as SqliteFile.
struct MakerNames {
  template <class T>
  static std::string GetName(int) {
    if (std::is_same_v<T, MemoryMaker>) return "Memory";
    if (std::is_same_v<T, SqliteMemoryMaker>) return "SqliteInMemory";
    return "SqliteFile";
  }
};

using Makers = ::testing::Types<MemoryMaker, SqliteMemoryMaker, SqliteFileMaker>;
// Each TYPED_TEST below runs three times, once per maker, so a rule added there has to hold for
// the memory store as well as for both SQLite ones.
TYPED_TEST_SUITE(StoreContract, Makers, MakerNames);

TYPED_TEST(StoreContract, AbsentKeysReadAsDefaults) {
  // The fixture is a base class that depends on the template parameter, so its members are found
  // only through this->.
  Store& s = this->store;
  EXPECT_EQ(s.getInt("coins"), 0);
  EXPECT_EQ(s.getString("coins"), "");
  EXPECT_FALSE(s.hasKey("coins"));
  s.deleteKey("coins");  // deleting what is not there is harmless
  EXPECT_FALSE(s.hasKey("coins"));
}

TYPED_TEST(StoreContract, IntegersRoundTrip) {
  Store& s = this->store;
  // Zero is in the list because it equals the default for an absent key: getInt alone could not
  // tell a stored 0 from a lost one, which is why hasKey is checked too.
  const std::int32_t values[] = {0, 1, -1, 42, -99999, kMin, kMax, kMin + 1, kMax - 1};
  for (const std::int32_t v : values) {
    s.setInt("n", v);
    EXPECT_EQ(s.getInt("n"), v);
    EXPECT_TRUE(s.hasKey("n"));
  }
}

TYPED_TEST(StoreContract, TextsRoundTrip) {
  Store& s = this->store;
  const std::string values[] = {"",
                                "Vega",
                                "  padded  ",
                                "x'); DROP TABLE saved_state;--",
                                "Größe 速度 🚗",
                                "line\nbreak\ttab",
                                "nul\0inside"s,
                                "123"};
  // The empty text raises the same question as a stored 0: it reads like an absent key, and only
  // hasKey shows that it was kept.
  for (const std::string& v : values) {
    s.setString("t", v);
    EXPECT_EQ(s.getString("t"), v);
    EXPECT_TRUE(s.hasKey("t"));
  }
}

TYPED_TEST(StoreContract, ReadingTheOtherTypeGivesTheDefault) {
  Store& s = this->store;
  s.setInt("number", 7);
  s.setString("digits", "123");  // text that looks like a number is still text
  EXPECT_EQ(s.getString("number"), "");
  EXPECT_EQ(s.getInt("digits"), 0);
  EXPECT_EQ(s.getInt("number"), 7);
  EXPECT_EQ(s.getString("digits"), "123");
}

TYPED_TEST(StoreContract, WritingTheOtherTypeReplacesTheValue) {
  Store& s = this->store;
  s.setInt("k", 5);
  s.setString("k", "five");
  // The new type replaces the old value rather than lying beside it: after this line the number 5
  // is gone and getInt gives the default 0. The second half of the test checks the opposite
  // direction.
  EXPECT_EQ(s.getInt("k"), 0);
  EXPECT_EQ(s.getString("k"), "five");
  s.setInt("k", -5);
  EXPECT_EQ(s.getInt("k"), -5);
  EXPECT_EQ(s.getString("k"), "");
}

TYPED_TEST(StoreContract, DeleteRemovesOnlyThatKey) {
  Store& s = this->store;
  s.setInt("a", 1);
  s.setString("b", "two");
  s.setInt("c", 3);
  s.deleteKey("a");
  s.deleteKey("b");
  EXPECT_FALSE(s.hasKey("a"));
  EXPECT_FALSE(s.hasKey("b"));
  EXPECT_EQ(s.getInt("a"), 0);
  EXPECT_EQ(s.getString("b"), "");
  EXPECT_EQ(s.getInt("c"), 3);
  s.setInt("a", 10);  // a deleted key can be written again
  EXPECT_EQ(s.getInt("a"), 10);
}

TYPED_TEST(StoreContract, OddKeysAreDistinctAndExact) {
  Store& s = this->store;
  const auto& keys = oddKeys();
  // Values start at 100 so that a missing key, which reads as 0, cannot pass for a stored one. Key
  // number i holds 100 + i, so a wrong value also tells which key took its place.
  for (std::size_t i = 0; i < keys.size(); ++i) s.setInt(keys[i], static_cast<std::int32_t>(100 + i));
  s.setString("text key", "still here");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(s.getInt(keys[i]), static_cast<std::int32_t>(100 + i)) << "key #" << i;
  }
  EXPECT_EQ(s.getString("text key"), "still here");
  // This key has two spaces at the end, while the list has "trailing" with one and with none. A
  // store that trimmed or padded keys would claim to have it.
  EXPECT_FALSE(s.hasKey("trailing  "));
}

// ---- SqliteStore on real files ----

// Built with += rather than "k" + to_string(i), which trips a false -Wrestrict in g++ 12 at -O3.
std::string killTestKey(std::int32_t i) {
  std::string key = "k";
  key += std::to_string(i);
  return key;
}

class SqliteFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<SqliteStore> open(const std::string& path) { return SqliteStore::open(path, clock); }

  // The folder comes first because path is built from it, and it is destroyed last, after the log
  // and the clock. A store held in a test's local variable is gone before any of these.
  TempDir dir;
  const std::string path = dir.file("saved_state.db");
  ManualClock clock{kTicks};
  LogCapture log;
};

TEST_F(SqliteFileTest, ValuesSurviveCloseAndReopen) {
  const auto& keys = oddKeys();
  {
    // The inner block destroys this store, so what the second one returns has to come from the
    // file and not from memory.
    auto store = open(path);
    for (std::size_t i = 0; i < keys.size(); ++i) store->setInt(keys[i], kMin + static_cast<std::int32_t>(i));
    store->setInt("max", kMax);
    store->setString("name", "x'); DROP TABLE saved_state;--");
    store->setString("empty", "");
    // The same key is written as a number and then as text, to show that the change of type
    // reaches the file as well: after reopening, getInt gives 0 and getString the text.
    store->setInt("switched", 3);
    store->setString("switched", "now text");
    store->setInt("gone", 1);
    store->deleteKey("gone");
  }
  auto store = open(path);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store->getInt(keys[i]), kMin + static_cast<std::int32_t>(i)) << "key #" << i;
  }
  EXPECT_EQ(store->getInt("max"), kMax);
  EXPECT_EQ(store->getString("name"), "x'); DROP TABLE saved_state;--");
  EXPECT_TRUE(store->hasKey("empty"));
  EXPECT_EQ(store->getString("empty"), "");
  EXPECT_EQ(store->getString("switched"), "now text");
  EXPECT_EQ(store->getInt("switched"), 0);
  EXPECT_FALSE(store->hasKey("gone"));
  EXPECT_EQ(store->path(), path);
  // GoogleTest evaluates what follows << only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(SqliteFileTest, TheGamesOtherTablesInTheFileAreItsOwnAndAccepted) {
  {
    auto store = open(path);
    store->setInt("Coins", 777);
    // The leaderboard and the reminders use the same database file as the store. Opening it again
    // must accept their tables: Coins is still 777 and no file with .corrupt- in its name lies in
    // the folder.
    LocalLeaderboard board(*store, path, clock);
    Event<> frame;
    ScheduledNotifications reminders(path, clock, frame, {}, {});
    NotificationSettings s;
    s.id = reminders.GenerateNotificationId();
    s.title = "T";
    reminders.SendCustom(s);
  }
  auto store = open(path);
  EXPECT_EQ(store->getInt("Coins"), 777);
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
}

TEST_F(SqliteFileTest, StoresIntegerAndTextSqliteTypes) {
  auto store = open(path);
  store->setInt("coins", 1234);
  store->setString("digits", "1234");  // must stay TEXT, not be turned into a number
  store->setString("flipped", "text first");
  store->setInt("flipped", -8);
  store->setString("empty", "");

  RawDb raw(path);  // WAL lets it read while the store is open
  // typeof gives the type of the value as stored, which text() alone would hide, since it returns
  // the number 1234 and the text "1234" alike.
  const char* typeOf = "SELECT typeof(value) FROM saved_state WHERE key = ?1";
  EXPECT_EQ(raw.text(typeOf, "coins"), "integer");
  EXPECT_EQ(raw.text(typeOf, "digits"), "text");
  EXPECT_EQ(raw.text(typeOf, "flipped"), "integer");
  EXPECT_EQ(raw.text(typeOf, "empty"), "text");
  EXPECT_EQ(raw.text("SELECT value FROM saved_state WHERE key = ?1", "coins"), "1234");
  EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
  // SQLite keeps the text of the CREATE statement, so this compares its spelling and not just its
  // shape. Any change to the store's own statement, even a space, has to be made here too.
  EXPECT_EQ(raw.text("SELECT sql FROM sqlite_master WHERE name = 'saved_state'"),
            "CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
}

TEST_F(SqliteFileTest, MakesMissingParentFolders) {
  const std::string deep = dir.file("a/b/c/saved_state.db");
  // The store is a temporary and closes at the end of the statement; the next line opens the file
  // anew and reads the 9 from disk.
  open(deep)->setInt("coins", 9);
  EXPECT_EQ(open(deep)->getInt("coins"), 9);
  EXPECT_TRUE(log.lines.empty());
}

// A bad file, how to make it, and whether a stray WAL file lies beside it.
struct BadFile {
  const char* name;
  // Called with a path where no file exists yet; it must leave a finished, closed file there,
  // because the test reads its bytes straight afterwards.
  void (*make)(const std::string& path);
  bool withWal;
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter
// in its messages, instead of printing the struct's raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

void makeGarbage(const std::string& path) { writeBytes(path, randomBytes(8192, 7)); }

// This is a sound SQLite database that merely lacks the game's table, so it has to be rejected for
// its contents and not for damage.
void makeForeignTable(const std::string& path) {
  RawDb raw(path);
  raw.exec("CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 3)");
}

void makeRowidTableOfIntegers(const std::string& path) {
  RawDb raw(path);  // an integer affinity would turn the text "12" into the number 12
  raw.exec(
      "CREATE TABLE saved_state(key TEXT PRIMARY KEY, value INTEGER); INSERT INTO saved_state VALUES('a', "
      "1)");
}

// The columns match the game's table exactly; only the WITHOUT ROWID clause is absent, and that
// alone must be enough to reject the file.
void makeRowidTableOfRightColumns(const std::string& path) {
  RawDb raw(path);
  raw.exec("CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
}

void makeDamagedPages(const std::string& path) {
  {
    // The block closes the connection before the file's bytes are read below. The 400 rows of 200
    // characters each come to over 80,000 bytes, so the table spreads over many pages.
    RawDb raw(path);
    raw.exec("CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    raw.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO saved_state SELECT 'key' || i, printf('%0200d', i) FROM n");
  }
  std::string bytes = readBytes(path);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  // Page 2 is the table's root; smash its header and cell pointers.
  for (std::size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = static_cast<char>(0xA5);
  // The length and the whole first page, with SQLite's file header, are unchanged: byte 4096 is
  // where page 2 begins when pages are 4096 bytes. The file still looks like a database, and the
  // damage shows only when the table itself is read.
  writeBytes(path, bytes);
}

// A trigger, a view or an index on an expression runs SQL of the file's choosing: one that never
// ends would hang the first write, one that deletes would wipe the save.
void makeObjects(const std::string& path, const std::string& extra) {
  // The table and its row are right in themselves, so `extra` is the one reason to reject the
  // file. It must run last: with the hanging trigger already in place the INSERT here would not
  // return, and with the wiping one the row would be deleted at once.
  RawDb raw(path);
  raw.exec("CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
  raw.exec("INSERT INTO saved_state VALUES('Coins', 777)");
  raw.exec(extra);
}
// The recursive query has no end condition, so counting its rows goes on forever as soon as
// something is inserted.
void makeHangingTrigger(const std::string& path) {
  makeObjects(path,
              "CREATE TRIGGER hang BEFORE INSERT ON saved_state BEGIN "
              "SELECT count(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
              "SELECT i FROM n); END");
}
void makeWipingTrigger(const std::string& path) {
  makeObjects(path, "CREATE TRIGGER wipe AFTER INSERT ON saved_state BEGIN DELETE FROM saved_state; END");
}
void makeView(const std::string& path) { makeObjects(path, "CREATE VIEW v AS SELECT * FROM saved_state"); }
// SQLite works out length(value) whenever a row is written, so the index makes an expression from
// the file run on ordinary writes.
void makeExpressionIndex(const std::string& path) {
  makeObjects(path, "CREATE INDEX lengths ON saved_state(length(value))");
}

// The game's own tables with one clause more: a CHECK that refuses every write would lose them all
// at every start, a default would fill in what the game never wrote.
void makeRefusingCheck(const std::string& path) {
  // CHECK(key = '') lets in the empty key and nothing else. The row below can therefore be stored
  // and read, while writing a key such as Coins would be refused.
  RawDb raw(path);
  raw.exec(
      "CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL CHECK(key = '')) WITHOUT "
      "ROWID");
  raw.exec("INSERT INTO saved_state VALUES('', 777)");
}
// Here saved_state is as it should be and the fault lies in a second table the game uses: no score
// of 0 or more could be stored in it.
void makeLeaderboardWithACheck(const std::string& path) {
  makeObjects(path,
              "CREATE TABLE leaderboard(level TEXT PRIMARY KEY NOT NULL, player TEXT NOT NULL, score "
              "INTEGER NOT NULL CHECK(score < 0), set_at TEXT NOT NULL) WITHOUT ROWID");
}
void makeNotificationsWithADefault(const std::string& path) {
  makeObjects(path,
              "CREATE TABLE notifications(id INTEGER PRIMARY KEY NOT NULL, channel TEXT NOT NULL, title TEXT "
              "NOT NULL, message TEXT NOT NULL DEFAULT 'x', due INTEGER NOT NULL, repeat_seconds REAL NOT "
              "NULL)");
}

class SqliteBadFileTest : public SqliteFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SqliteBadFileTest, IsMovedAsideAndAFreshStoreBegins) {
  // The bad file is made and its bytes are read before the store opens, so they can be compared
  // with the file that was moved aside. The stray WAL bytes come from another seed than the
  // garbage, so the two files cannot be mistaken for each other.
  GetParam().make(path);
  const std::string original = readBytes(path);
  const std::string wal = randomBytes(1000, 11);
  if (GetParam().withWal) writeBytes(path + "-wal", wal);
  const std::string moved = path + ".corrupt-" + std::to_string(kTicks);

  auto store = open(path);
  ASSERT_EQ(log.lines.size(), 1u);
  // The space after the path matters: the new name begins with the same path, so without the space
  // this check would be met by the new name alone.
  EXPECT_TRUE(contains(log.lines[0], path + " ")) << log.lines[0];
  EXPECT_TRUE(contains(log.lines[0], moved)) << log.lines[0];
  EXPECT_EQ(log.lines[0].find('\n'), std::string::npos) << "a log entry is one line";
  EXPECT_EQ(readBytes(moved), original);
  if (GetParam().withWal) {
    EXPECT_EQ(readBytes(moved + "-wal"), wal);
  }

  EXPECT_EQ(store->path(), path);
  // Key "a" is in the IntegerValueColumn file; it must not be carried over into the fresh store.
  EXPECT_FALSE(store->hasKey("a"));
  store->setInt("coins", 77);
  // Without this the assignment below would open the second store while the first was still open,
  // as the right-hand side runs before the old object is destroyed.
  store.reset();
  store = open(path);
  EXPECT_EQ(store->getInt("coins"), 77);
  EXPECT_EQ(RawDb(path).text("PRAGMA integrity_check"), "ok");
  // Still one line: the second opening found a good file and had nothing to report.
  EXPECT_EQ(log.lines.size(), 1u);
}

// The lambda turns each name into part of the test's name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteBadFileTest,
    ::testing::Values(BadFile{"Garbage", makeGarbage, true}, BadFile{"ForeignTable", makeForeignTable, false},
                      BadFile{"IntegerValueColumn", makeRowidTableOfIntegers, false},
                      BadFile{"RowidTable", makeRowidTableOfRightColumns, false},
                      BadFile{"DamagedPage", makeDamagedPages, false},
                      BadFile{"HangingTrigger", makeHangingTrigger, false},
                      BadFile{"WipingTrigger", makeWipingTrigger, false}, BadFile{"View", makeView, false},
                      BadFile{"ExpressionIndex", makeExpressionIndex, false},
                      BadFile{"RefusingCheck", makeRefusingCheck, false},
                      BadFile{"LeaderboardWithACheck", makeLeaderboardWithACheck, false},
                      BadFile{"NotificationsWithADefault", makeNotificationsWithADefault, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The shape is read from the table's statement, not from how it is spelt.
TEST_F(SqliteFileTest, TheGamesTableWrittenByHandIsAccepted) {
  {
    RawDb raw(path);
    // Lower case, a quoted table name, line breaks and a stray space before a comma: the spelling
    // differs from the store's own statement while the table is the same.
    raw.exec(
        "create table \"saved_state\" (\n  key  text primary key not null ,\n  value not null\n) without "
        "rowid");
    raw.exec("INSERT INTO saved_state VALUES('Coins', 777)");
  }
  EXPECT_EQ(open(path)->getInt("Coins"), 777);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A save whose reading stops early (here at a value larger than any the game writes) is never
// written: a store that went on with half of it would write the other half over with defaults.
TEST_F(SqliteFileTest, ASaveReadOnlyInPartIsLeftUntouched) {
  {
    RawDb raw(path);
    // The journal mode is recorded in the file itself, so it is set before the bytes to compare
    // are taken.
    raw.exec("PRAGMA journal_mode=WAL");
    raw.exec("CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    raw.exec("INSERT INTO saved_state VALUES('Coins', 777), ('RaceCount', 12)");
    // Keys are read in order: the first ones come, then the read stops at this one.
    raw.exec("INSERT INTO saved_state VALUES('Huge', zeroblob(2 * 1024 * 1024) || '')");
    // In key order the rows are Coins, Huge, Quality, RaceCount. Reading gets past Coins, stops at
    // Huge and never reaches the last two, although RaceCount was inserted earlier.
    raw.exec("INSERT INTO saved_state VALUES('Quality', 2)");
  }
  const std::string before = readBytes(path);
  auto store = open(path);
  EXPECT_FALSE(store->hasKey("Coins")) << "half a save is not shown";
  EXPECT_FALSE(store->canWrite());
  store->setInt("Coins", 0);
  store->setInt("RaceCount", 1);
  EXPECT_EQ(store->getInt("Coins"), 0) << "the session goes on in memory";
  store->save();
  // Flush reports success although the file takes nothing: a store that may not write has no
  // values waiting for the file.
  EXPECT_TRUE(store->flush(std::chrono::milliseconds(100)));
  // The store is destroyed before the bytes are compared, so anything written on closing would
  // show as well.
  store.reset();
  EXPECT_TRUE(readBytes(path) == before) << "the file was written";  // 2 MiB: not printed
  EXPECT_FALSE(fs::exists(path + "-wal"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(contains(log.lines[0], path + " untouched")) << log.lines[0];
  EXPECT_TRUE(contains(log.lines[0], "stopped early")) << log.lines[0];
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    EXPECT_FALSE(contains(entry.path().string(), ".corrupt-")) << entry.path();
}

// The size of the file at `path` in bytes, 0 when there is none.
std::uintmax_t sizeOf(const std::string& path) {
  // With the error_code overload a missing file gives 0 instead of an exception, so the callers
  // can ask for a log that may not exist.
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

// SQLite lets its log grow to 4 MiB before it checkpoints, and never cuts the file back: on a small
// file system that is all the room there is.
constexpr std::uintmax_t kWalBound = 512 << 10;  // bytes

TEST_F(SqliteFileTest, TheWriteAheadLogStaysSmall) {
  auto store = open(path);
  std::uintmax_t largest = 0;
  for (std::int32_t i = 0; i < 3000; ++i) {
    store->setInt(killTestKey(i % 200), i);
    // The size is taken after every write, since a look at the end would miss a log that had grown
    // and been cut back in between.
    largest = std::max(largest, sizeOf(path + "-wal"));
  }
  EXPECT_LE(largest, kWalBound);
  EXPECT_GT(largest, 0u) << "no write-ahead log?";
  store->checkpoint();  // as at a scene load
  // A checkpoint has to empty the log file, not just copy its pages into the database and leave
  // the file at its size.
  EXPECT_EQ(sizeOf(path + "-wal"), 0u);
  // The last write has i = 2999, and 2999 % 200 = 199, so this key must hold 2999 even though the
  // log it went through is gone.
  EXPECT_EQ(store->getInt(killTestKey(199)), 2999);
  EXPECT_FALSE(store->hasPending());
}

// A file system of 4 MiB (as root, where mounting works), written as a long session writes.
TEST_F(SqliteFileTest, WritesGoOnOnASmallFileSystem) {
  const std::string mountPoint = dir.file("small");
  fs::create_directories(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  {
    // The inner block closes the store before the file system is unmounted.
    const std::string small = mountPoint + "/saved_state.db";
    auto store = open(small);
    bool failed = false;
    for (std::int32_t i = 0; i < 3000 && !failed; ++i) {
      // Writing 50 keys over and over keeps the database itself small, so it is the log that could
      // fill the 4 MiB. A value still pending after setInt did not reach the file, and the loop
      // stops at the first one.
      store->setInt(killTestKey(i % 50), i);
      failed = store->hasPending();
    }
    EXPECT_FALSE(failed) << "a write failed: " << (log.lines.empty() ? "" : log.lines.front());
    EXPECT_LE(sizeOf(small + "-wal"), kWalBound);
  }
  ::umount2(mountPoint.c_str(), MNT_DETACH);
}

// Lines about values that were not written get through however much else is logged.
TEST_F(SqliteFileTest, ALineAboutALostWriteIsNeverHeldBack) {
  auto store = open(path);
  RawDb locker(path);
  // The exclusive transaction keeps the store's connection from writing until the rollback.
  locker.exec("BEGIN EXCLUSIVE");
  for (int i = 0; i < 600; ++i) logLine("flood " + std::to_string(i));  // past 500 lines a second
  store->setInt("Coins", 5);
  // With no time to wait, flush gives up while the lock is held and returns false. That yields the
  // second of the two lines looked for below: the first is about the failed write, the second says
  // the value is lost.
  EXPECT_FALSE(store->flush(std::chrono::milliseconds(0)));
  EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return contains(l, "could not write \"Coins\""); }));
  EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
    return contains(l, "\"Coins\" could not be written") && contains(l, "is lost");
  }));
  locker.exec("ROLLBACK");
}

TEST_F(SqliteFileTest, MovingAsideNeverOverwritesAnEarlierCorruptFile) {
  // The clock stands still, so the store would choose exactly this name for the next bad file. As
  // the name is taken, the new file has to go to the same name with .1 added.
  const std::string earlier = path + ".corrupt-" + std::to_string(kTicks);
  writeBytes(earlier, "first bad file");
  writeBytes(path, "second bad file, same clock reading, and long enough to hold a header........");

  auto store = open(path);
  EXPECT_EQ(readBytes(earlier), "first bad file");
  EXPECT_EQ(readBytes(earlier + ".1"),
            "second bad file, same clock reading, and long enough to hold a header........");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(contains(log.lines[0], earlier + ".1")) << log.lines[0];
}

TEST_F(SqliteFileTest, AnUnreachableFileGivesAnInMemoryStore) {
  // A regular file where a folder should be: no folder can be made there, even by root.
  const std::string blocker = dir.file("not_a_folder");
  writeBytes(blocker, "plain file");
  const std::string unreachable = blocker + "/brakkalor/saved_state.db";

  auto store = open(unreachable);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(contains(log.lines[0], unreachable)) << log.lines[0];
  // The path reported is that of the store in use, not the one asked for, so a caller can tell
  // that nothing will be kept on disk.
  EXPECT_EQ(store->path(), ":memory:");
  store->setString("name", "kept for the session");
  EXPECT_EQ(store->getString("name"), "kept for the session");
  EXPECT_EQ(readBytes(blocker), "plain file");
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SqliteFileTest, ValuesOfOtherSqliteTypesAreConvertedOrIgnored) {
  {
    RawDb raw(path);
    raw.exec("CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    raw.exec(
        "INSERT INTO saved_state VALUES ('real', 3.9), ('negReal', -2.7), ('hugeReal', 1e20), "
        "('tinyReal', -1e20), ('bigInt', 1099511627776), ('smallInt', -1099511627776), "
        "('blob', x'00ff'), ('text', 'fine'), ('int', 12)");
  }
  auto store = open(path);
  // Fractions are cut off toward zero: 3.9 gives 3 and -2.7 gives -2, not -3. Numbers outside the
  // 32-bit range stop at its ends, so 1099511627776 reads as 2147483647.
  EXPECT_EQ(store->getInt("real"), 3);
  EXPECT_EQ(store->getInt("negReal"), -2);
  EXPECT_EQ(store->getInt("hugeReal"), kMax);
  EXPECT_EQ(store->getInt("tinyReal"), kMin);
  EXPECT_EQ(store->getInt("bigInt"), kMax);
  EXPECT_EQ(store->getInt("smallInt"), kMin);
  EXPECT_FALSE(store->hasKey("blob"));
  EXPECT_EQ(store->getString("text"), "fine");
  EXPECT_EQ(store->getInt("int"), 12);
  ASSERT_EQ(log.lines.size(), 1u);
  // The six are the four reals and the two large integers; the one ignored is the blob. The rows
  // 'text' and 'int' need no conversion and are not counted.
  EXPECT_TRUE(contains(log.lines[0], "read 6")) << log.lines[0];
  EXPECT_TRUE(contains(log.lines[0], "ignored 1")) << log.lines[0];

  // Deleting the ignored key removes its row too.
  store->deleteKey("blob");
  EXPECT_EQ(RawDb(path).text("SELECT count(*) FROM saved_state WHERE key = 'blob'"), "0");
}

// Values that another program wrote as text under keys that hold whole numbers.
TEST_F(SqliteFileTest, TextUnderAnIntegerKeyReadsAsItsNumberOrAbsentWithALine) {
  {
    RawDb raw(path);
    raw.exec("CREATE TABLE saved_state(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    raw.exec(
        "INSERT INTO saved_state VALUES ('Coins', '500'), ('Debt', '-12'), ('Rate', 'abc'), "
        "('Huge', '99999999999'), ('Hex', '0x10'), ('Blank', ''), ('Spaced', ' 5'), ('locale', 'de'), "
        "('Plain', 9)");
  }
  // The third argument tells the store which keys hold whole numbers: here every key but "locale".
  // Text under such a key is parsed, while "locale" keeps its text and causes no log line.
  auto store = SqliteStore::open(path, clock, [](std::string_view key) { return key != "locale"; });
  // The whole text must be a decimal number that fits 32 bits: "0x10", " 5" and the empty text
  // make the key absent. So does "99999999999", which is not clamped as a stored integer of that
  // size would be.
  struct Case {
    const char* key;
    bool present;
    std::int32_t value;
  } cases[] = {{"Coins", true, 500}, {"Debt", true, -12}, {"Rate", false, 0},   {"Huge", false, 0},
               {"Hex", false, 0},    {"Blank", false, 0}, {"Spaced", false, 0}, {"Plain", true, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(store->hasKey(c.key), c.present) << c.key;
    EXPECT_EQ(store->getInt(c.key), c.value) << c.key;
    // Plain is stored as an integer already, so it gets no line. The other seven do, including
    // Coins and Debt, whose text could be used.
    if (std::string(c.key) != "Plain") {
      const auto line = std::find_if(log.lines.begin(), log.lines.end(),
                                     [&](const std::string& l) { return contains(l, "\""s + c.key + "\""); });
      EXPECT_NE(line, log.lines.end()) << c.key;
    }
  }
  EXPECT_EQ(store->getString("locale"), "de");
  EXPECT_EQ(log.lines.size(), 7u) << "one line per key";
  // Nothing is lost: the rows stay until the keys are written.
  EXPECT_EQ(RawDb(path).text("SELECT value FROM saved_state WHERE key = 'Rate'"), "abc");
}

// Another connection holds the write lock, so the store's writes time out with SQLITE_BUSY. This
// works as root, where taking write permission away would not.
class SqliteLockedTest : public SqliteFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SqliteLockedTest, AFailedWriteStaysInMemoryAndIsStoredLater) {
  // The parameter picks what brings the waiting values to the file once the lock is gone: an
  // explicit save(), or just the next write of another key.
  const bool retryBySave = GetParam();
  auto store = open(path);
  store->setInt("before", 1);
  {
    RawDb locker(path);
    locker.exec("BEGIN EXCLUSIVE");
    store->setInt("coins", 5);
    store->setString("name", "Mo");
    store->setInt("coins", 6);
    // A delete has to wait like a write. If it were forgotten, the row with the value 1 would
    // still be in the file and the key would be back after reopening.
    store->deleteKey("before");
    EXPECT_EQ(store->getInt("coins"), 6);
    EXPECT_EQ(store->getString("name"), "Mo");
    EXPECT_FALSE(store->hasKey("before"));
    ASSERT_EQ(log.lines.size(), 1u) << "one line for a run of failures";
    EXPECT_TRUE(contains(log.lines[0], "\"coins\"")) << log.lines[0];
    EXPECT_TRUE(contains(log.lines[0], path)) << log.lines[0];
    // The lock must go before the retry below, which is expected to succeed at the first attempt.
    locker.exec("ROLLBACK");
  }
  if (retryBySave) {
    store->save();
  } else {
    store->setInt("after", 2);
  }
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_TRUE(contains(log.lines[1], "work again")) << log.lines[1];
  // The three are coins, name and before. Coins was set twice while locked, yet counts once and is
  // stored with its latest value, 6.
  EXPECT_TRUE(contains(log.lines[1], "stored 3 keys")) << log.lines[1];

  store.reset();
  store = open(path);
  EXPECT_EQ(store->getInt("coins"), 6);
  EXPECT_EQ(store->getString("name"), "Mo");
  EXPECT_FALSE(store->hasKey("before"));
  EXPECT_EQ(store->getInt("after"), retryBySave ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Retry, SqliteLockedTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BySave" : "ByNextWrite"; });

// The first failure of a run of failures: no later write comes, the session ends.
TEST_F(SqliteFileTest, FlushWaitsForALockToGoAndLogsEachKeyItCouldNotWrite) {
  auto store = open(path);
  {
    RawDb locker(path);
    locker.exec("BEGIN EXCLUSIVE");
    store->setInt("Coins", 5);
    store->setString("name", "Mo");
    EXPECT_TRUE(store->hasPending());
    // The lock outlasts the 200 ms, so flush fails and names both keys in the log. It does not
    // drop the values: the second flush below still stores them.
    EXPECT_FALSE(store->flush(std::chrono::milliseconds(200)));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
      return contains(l, "\"Coins\" could not be written");
    }));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
      return contains(l, "\"name\" could not be written");
    }));
    // The lock goes after 600 ms, well within the 5 seconds that the main thread's flush may wait,
    // so that call has to keep trying rather than give up at the first refusal.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      locker.exec("ROLLBACK");
    });
    EXPECT_TRUE(store->flush(std::chrono::seconds(5)));
    // The thread uses `locker` by reference, so it has to finish before the block ends; destroying
    // a std::thread that was not joined would also end the program.
    release.join();
  }
  EXPECT_FALSE(store->hasPending());
  store.reset();
  EXPECT_EQ(RawDb(path).text("SELECT value FROM saved_state WHERE key = 'Coins'"), "5");
}

// Runs `body` with write permission on `folder` and `file` taken away; as root, under another
// user id, since root writes anyway.
template <class Body>
void withoutWriteAccess(const std::string& folder, const std::string& file, Body body) {
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The folder is closed to writing too, because SQLite creates its -wal and -shm files there. The
  // read and enter rights for others are needed when the test runs as root, as the body then runs
  // under a user id that does not own the folder.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const bool root = geteuid() == 0;
  if (root) {
    // Only the effective user id changes, which is why the process can return to 0 afterwards. If
    // the change fails, ASSERT leaves this helper and the body does not run.
    ASSERT_EQ(seteuid(65534), 0);
  }
  body();
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  // Write access comes back before the caller goes on, so that the store can retry and TempDir can
  // delete the folder.
  fs::permissions(folder, fs::perms::owner_all);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

// A save that cannot be written shows what it holds, keeps new values waiting, is never moved
// aside, and takes the values once it can be written again.
TEST_F(SqliteFileTest, AFileThatCannotBeWrittenIsReadAndWrittenWhenItCanBe) {
  {
    auto store = open(path);
    store->setInt("Coins", 777);
    store->setInt("RaceCount", 4);
  }
  const std::string folder = fs::path(path).parent_path().string();
  // The store is declared outside the lambda because the same object must outlive the time without
  // write access and deliver its waiting values later.
  std::unique_ptr<SqliteStore> store;
  withoutWriteAccess(folder, path, [&] {
    store = open(path);
    EXPECT_EQ(store->getInt("Coins"), 777);
    EXPECT_EQ(store->getInt("RaceCount"), 4);
    EXPECT_FALSE(store->canWrite());
    store->setInt("Coins", 800);
    store->setInt("RaceCount", 5);
    EXPECT_EQ(store->getInt("Coins"), 800);
    store->save();  // still not writable: the values keep waiting
    EXPECT_TRUE(store->hasPending());
  });
  ASSERT_EQ(log.lines.size(), 1u) << "one line at open";
  EXPECT_TRUE(contains(log.lines[0], "cannot be written") || contains(log.lines[0], "for writing"))
      << log.lines[0];
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_FALSE(contains(entry.path().string(), ".corrupt-")) << entry.path();
  // This save() comes after write access is back: it must make the store writable and store both
  // waiting values without a reopening.
  store->save();
  EXPECT_TRUE(store->canWrite());
  EXPECT_FALSE(store->hasPending());
  store.reset();
  store = open(path);
  EXPECT_EQ(store->getInt("Coins"), 800);
  EXPECT_EQ(store->getInt("RaceCount"), 5);
}

// A file that cannot be reached at all starts empty, and is written once it can be.
TEST_F(SqliteFileTest, AFileThatCannotBeOpenedIsWrittenWhenItCanBe) {
  const std::string blocker = dir.file("later_a_folder");
  writeBytes(blocker, "plain file");
  const std::string unreachable = blocker + "/saved_state.db";
  auto store = open(unreachable);
  store->setInt("Coins", 9);
  store->save();
  EXPECT_TRUE(store->hasPending());
  // The plain file gives way to a folder of the same name, so the path that could not be opened
  // becomes usable while the store still holds Coins in memory.
  fs::remove(blocker);
  fs::create_directories(blocker);
  store->save();
  EXPECT_FALSE(store->hasPending());
  EXPECT_EQ(RawDb(unreachable).text("SELECT value FROM saved_state WHERE key = 'Coins'"), "9");
}

// The result is never 0, since 7 times a whole number is never 3: key 0 gets -3 and key 1 gets 4.
// A lost key, which reads as 0, is therefore counted as missing. The largest index used, 999,999,
// stays far inside 32 bits.
std::int32_t killTestValue(std::int32_t i) { return i * 7 - 3; }

// Reads one whole report from the pipe; false at end of file.
bool readReport(int fd, std::int32_t& out) {
  char* p = reinterpret_cast<char*>(&out);
  std::size_t got = 0;
  while (got < sizeof out) {
    // A read from a pipe may return fewer bytes than asked for, so the loop goes on until the
    // whole integer has arrived. Zero means that every write end is closed.
    const ssize_t n = read(fd, p + got, sizeof out - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

TEST_F(SqliteFileTest, AKilledWriterLosesNoWriteThatReturned) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child only writes and reports; it never returns into the test framework.
    close(fds[0]);
    ManualClock childClock{kTicks};
    auto store = SqliteStore::open(path, childClock);
    for (std::int32_t i = 0; i < 1'000'000; ++i) {
      store->setInt(killTestKey(i), killTestValue(i));
      // The index is sent only after setInt has returned, so each number the parent receives
      // stands for a write that must survive. _exit skips the destructors, and with them TempDir's
      // removal of the folder that the parent still needs.
      if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
    }
    _exit(0);
  }
  // The parent must give up its own write end, or the last reading loop would wait forever: the
  // pipe reports its end only when no process holds that side open.
  close(fds[1]);
  std::vector<std::int32_t> reported;
  std::int32_t index = 0;
  while (reported.size() < 500 && readReport(fds[0], index)) reported.push_back(index);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  while (readReport(fds[0], index)) reported.push_back(index);  // sent before the kill landed
  close(fds[0]);
  // A child that finished or failed by itself would leave nothing to prove, so the test insists
  // that the signal is what ended it.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed mid-run";
  ASSERT_GE(reported.size(), 500u);

  EXPECT_EQ(RawDb(path).text("PRAGMA integrity_check"), "ok");
  auto store = open(path);
  EXPECT_EQ(store->path(), path);
  int missing = 0;
  for (std::size_t j = 0; j < reported.size(); ++j) {
    // The child reports 0, 1, 2 and so on, so the position in the list must equal the index. A gap
    // or a jump would mean that the pipe was misread, not that the store lost a write.
    EXPECT_EQ(reported[j], static_cast<std::int32_t>(j));
    if (store->getInt(killTestKey(reported[j])) != killTestValue(reported[j])) ++missing;
  }
  EXPECT_EQ(missing, 0) << "of " << reported.size() << " reported writes";
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// ---- The default save path ----

struct PathCase {
  // Null stands for a variable that is not set, as getenv returns it; an empty string is a
  // variable set to nothing. The table expects the same result for both.
  const char* xdg;
  const char* home;
  const char* want;
};

TEST(SavePathTest, FollowsXdgThenHomeThenTheWorkingFolder) {
  // A relative folder is passed over like an unset one, for XDG_DATA_HOME and for HOME, and the
  // slash at the end of "/data/" must not be doubled. With neither usable, the file goes in the
  // working folder.
  const PathCase cases[] = {
      {"/data", "/home/ann", "/data/brakkalor/saved_state.db"},
      {"/data/", "/home/ann", "/data/brakkalor/saved_state.db"},
      {nullptr, "/home/ann", "/home/ann/.local/share/brakkalor/saved_state.db"},
      {"", "/home/ann", "/home/ann/.local/share/brakkalor/saved_state.db"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/brakkalor/saved_state.db"},
      {nullptr, nullptr, "./saved_state.db"},
      {"", "", "./saved_state.db"},
      {"rel", "rel_home", "./saved_state.db"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(savePathFor(c.xdg, c.home), c.want)
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

TEST(SavePathTest, DefaultReadsTheEnvironment) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // The value is copied because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/srv/players/7", 1);
  EXPECT_EQ(defaultSavePath(), "/srv/players/7/brakkalor/saved_state.db");
  unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  EXPECT_EQ(defaultSavePath(), savePathFor(nullptr, home));
  // The old value is put back for the tests that run later in this process. If there was none, the
  // variable is already unset by the call above.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace
}  // namespace brak
