// The reminders' table and the session bus. Sections: helpers; rows whose times are out of
// range, and a backlog due at once (suites named *Deadline run under a short time-out, since
// the faults they catch hang); writes that fail and are retried; the notifier on a real bus.

#include "backends/desktop/scheduled_notifications.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/sqlite_store.h"
#include "support/desktop_session.h"
#include "support/log_capture.h"
#include "support/sqlite_rows.h"

namespace brak::test::reminders {
namespace {

namespace fs = std::filesystem;

constexpr Ticks kDay = 86400 * kTicksPerSecond;
constexpr Ticks kNow = 639'159'120'000'000'000;  // a date in 2026

// A fresh folder holding a save file made as the game makes it (the saved state's store, WAL).
class SaveFolder {
 public:
  SaveFolder() {
    std::string pattern = (fs::temp_directory_path() / "brak_reminders_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    ManualClock clock(kNow);
    SqliteStore::open(file(), clock)->setInt("Coins", 1);
  }
  ~SaveFolder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
  }
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;
  std::string file() const { return (path_ / "saved_state.db").string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A plain SQLite connection of another program, to write rows and to see what was written.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << path;
    exec(
        "CREATE TABLE IF NOT EXISTS notifications(id INTEGER PRIMARY KEY NOT NULL, channel TEXT NOT NULL, "
        "title TEXT NOT NULL, message TEXT NOT NULL, due INTEGER NOT NULL, repeat_seconds REAL NOT NULL)");
  }
  ~OtherProgram() { sqlite3_close_v2(db_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    sqlite3_free(error);
  }
  // Every row of `sql`, its columns joined by '|', the rows by ';'.
  std::string rows(const std::string& sql) { return sqliteRows(db_, sql); }

 private:
  sqlite3* db_ = nullptr;
};

NotificationSettings reminder(int id, const std::string& title, const std::string& channel = {}) {
  NotificationSettings s;
  s.id = id;
  s.title = title;
  s.message = "m";
  s.channel = channel;
  s.delaySeconds = 3600;
  return s;
}

class ReminderTable : public ::testing::Test {
 protected:
  std::unique_ptr<ScheduledNotifications> open() {
    return std::make_unique<ScheduledNotifications>(
        folder.file(), clock, frame,
        [this](const std::string& title, const std::string&) {
          shown.push_back(title);
          return true;
        },
        ScheduledNotifications::Trace());
  }
  SaveFolder folder;
  ManualClock clock{kNow};
  Event<> frame;
  std::vector<std::string> shown;
  LogCapture log;
};

// ---- rows out of range, a backlog due at once ----------------------------------------------

class ReminderRowsDeadline : public ReminderTable {};

// Rows as another writer could leave them: each out-of-range one is dropped (also from the file)
// and counted in one line; the good ones are shown and keep their rhythm.
TEST_F(ReminderRowsDeadline, RowsOutOfRangeAreDroppedAndTheRestKeepTheirRhythm) {
  struct Row {
    const char* id;
    const char* due;
    const char* repeat;
    bool kept;
  };
  const std::string past = std::to_string(kNow - 3 * kDay);
  const Row rows[] = {
      {"1", "639000000000000000", "9.2e11", false},  // a step whose first addition overflows
      {"2", "1", "1e300", false},                    // a step past any tick count
      {"3", "1", "1e-9", false},                     // a tiny step from year 1: billions of steps
      {"4", "-5", "0", false},                       // before year 1
      {"5", "9.3e18", "0", false},                   // past year 9999 (and 2^63)
      {"6", past.c_str(), "-1", false},              // a negative interval
      {"7", past.c_str(), "'daily'", false},         // an interval that is no number
      {"8", "'soon'", "0", false},                   // a time that is no number
      {"1099511627776", past.c_str(), "0", false},   // an id past 32 bits
      {"9", "1", "86400", true},                     // daily since year 1
      {"10", past.c_str(), "0", true},               // once, three days ago
  };
  {
    OtherProgram other(folder.file());
    for (const Row& r : rows)
      other.exec(std::string("INSERT INTO notifications VALUES (") + r.id + ", '', 'row " + r.id +
                 "', 'm', " + r.due + ", " + r.repeat + ")");
  }
  auto reminders = open();
  frame.raise();  // where the bad rows froze the game
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.contains("dropped 9 reminders")) << log.lines[0];
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"row 10", "row 9"}));
  ASSERT_EQ(reminders->ScheduledCount(), 1);
  const ScheduledNotifications::Entry& daily = reminders->entries().front();
  EXPECT_EQ((daily.due - 1) % kDay, 0) << "on its grid";
  EXPECT_GT(daily.due, kNow + kDay / 2);
  EXPECT_LE(daily.due, kNow + kDay * 3 / 2);
  EXPECT_EQ(OtherProgram(folder.file()).rows("SELECT id, due FROM notifications"),
            "9|" + std::to_string(daily.due));

  // Nothing more until the next day's time, and the bad rows are gone for good.
  frame.raise();
  EXPECT_EQ(shown.size(), 2u);
  reminders.reset();
  log.lines.clear();
  reminders = open();
  EXPECT_EQ(reminders->ScheduledCount(), 1);
  EXPECT_TRUE(log.lines.empty());
}

// A repeating reminder whose next time would pass the last date a clock shows goes, as does a
// scheduling whose delay or interval no clock can hold.
TEST_F(ReminderRowsDeadline, TimesPastTheLastDateAreNeverScheduled) {
  clock.set(kLatestTicks - kDay);
  OtherProgram(folder.file())
      .exec("INSERT INTO notifications VALUES (1, '', 'late', 'm', " +
            std::to_string(kLatestTicks - 2 * kDay) + ", 259200)");
  auto reminders = open();
  frame.raise();
  EXPECT_EQ(shown, std::vector<std::string>{"late"});
  EXPECT_EQ(reminders->ScheduledCount(), 0);
  EXPECT_TRUE(log.contains("past the year 9999"));

  NotificationSettings far = reminder(2, "far");
  far.delaySeconds = 1e300;
  reminders->SendCustom(far);
  NotificationSettings fast = reminder(3, "fast");
  fast.repeat = true;
  fast.repeatIntervalSeconds = 1e-9;
  reminders->SendCustom(fast);
  EXPECT_EQ(reminders->ScheduledCount(), 0);
  EXPECT_TRUE(log.contains("\"far\" is not scheduled"));
  EXPECT_TRUE(log.contains("\"fast\" is not scheduled"));
}

// The largest id another writer may have used does not make the next id overflow.
TEST_F(ReminderRowsDeadline, ANewIdAfterTheLargestOneIsFree) {
  OtherProgram(folder.file())
      .exec("INSERT INTO notifications VALUES (" + std::to_string(INT_MAX) + ", '', 't', 'm', " +
            std::to_string(kNow + kDay) + ", 0), (1, '', 't', 'm', " + std::to_string(kNow + kDay) + ", 0)");
  auto reminders = open();
  EXPECT_EQ(reminders->GenerateNotificationId(), 2);
}

// Twenty thousand reminders due at one start: three are shown, the rest are stale. One-offs go;
// repeating ones move on to their next time unshown.
TEST_F(ReminderRowsDeadline, ABacklogDueAtOnceShowsTheLatestFewAndDropsTheRest) {
  constexpr int kRows = 20000;
  {
    OtherProgram other(folder.file());
    other.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(kRows) + ") INSERT INTO notifications SELECT i, '', 'row ' || i, 'm', " +
               std::to_string(kNow - kDay) + " + i, CASE WHEN i % 5000 = 0 THEN 3600 ELSE 0 END FROM n");
  }
  auto reminders = open();
  ASSERT_EQ(reminders->ScheduledCount(), kRows);
  frame.raise();
  EXPECT_EQ(shown, (std::vector<std::string>{"row 20000", "row 19999", "row 19998"}));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.contains("20000 reminders were due at once")) << log.lines[0];
  ASSERT_EQ(reminders->ScheduledCount(), 4);  // the repeating ones, every 5000th
  for (const auto& e : reminders->entries()) EXPECT_GT(e.due, kNow) << e.id;
  EXPECT_EQ(OtherProgram(folder.file()).rows("SELECT count(*) FROM notifications"), "4");
  reminders.reset();
  shown.clear();
  reminders = open();
  frame.raise();
  EXPECT_TRUE(shown.empty());
}

// ---- writes that fail ------------------------------------------------------------------------

// Another program holds the write lock: the reminder waits in memory, one line says so, and it
// is written by the next retry or the next write once the lock is gone.
class ReminderLockedWrites : public ReminderTable, public ::testing::WithParamInterface<bool> {};

TEST_P(ReminderLockedWrites, AReminderWaitsForTheLockAndIsWrittenLater) {
  const bool byRetry = GetParam();
  auto reminders = open();
  {
    OtherProgram locker(folder.file());
    locker.exec("BEGIN EXCLUSIVE");
    reminders->SendCustom(reminder(1, "daily", "daily-reward"));
    reminders->SendCustom(reminder(2, "once"));
    reminders->Cancel(2);
    EXPECT_TRUE(reminders->hasPending());
    EXPECT_EQ(reminders->ScheduledCount(), 1);
    reminders->save();  // still locked
    ASSERT_EQ(log.lines.size(), 1u) << "one line for a run of failures";
    EXPECT_TRUE(log.contains("could not write the reminders to " + folder.file())) << log.lines[0];
    locker.exec("ROLLBACK");
  }
  EXPECT_EQ(OtherProgram(folder.file()).rows("SELECT id FROM notifications"), "");
  if (byRetry)
    reminders->save();
  else
    reminders->SendCustom(reminder(3, "later"));
  EXPECT_FALSE(reminders->hasPending());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_TRUE(log.contains("work again")) << log.lines[1];
  EXPECT_EQ(OtherProgram(folder.file()).rows("SELECT id, title FROM notifications ORDER BY id"),
            byRetry ? "1|daily" : "1|daily;3|later");
}

INSTANTIATE_TEST_SUITE_P(Retry, ReminderLockedWrites, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BySave" : "ByNextWrite"; });

// At the end of a session the waiting writes get a bounded wait; what is still unwritten is named.
TEST_F(ReminderTable, FlushWaitsForTheLockAndLogsWhatItCouldNotWrite) {
  auto reminders = open();
  OtherProgram locker(folder.file());
  locker.exec("BEGIN EXCLUSIVE");
  reminders->SendCustom(reminder(1, "daily", "daily-reward"));
  EXPECT_FALSE(reminders->flush(std::chrono::milliseconds(200)));
  EXPECT_TRUE(log.contains("1 reminder change could not be written to " + folder.file() +
                           " and is lost when the game ends"));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    locker.exec("ROLLBACK");
  });
  EXPECT_TRUE(reminders->flush(std::chrono::seconds(5)));
  release.join();
  EXPECT_EQ(OtherProgram(folder.file()).rows("SELECT id FROM notifications"), "1");
}

// A file the game may read but not write (as root, under another user id, since root writes
// anyway): its reminders are read and shown, new ones wait and are written once it can be.
TEST_F(ReminderTable, AFileThatCannotBeWrittenIsReadAndWrittenWhenItCanBe) {
  OtherProgram(folder.file()).exec("INSERT INTO notifications VALUES (5, '', 'kept', 'm', 1, 0)");
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(folder.file(), readOnly);
  fs::permissions(folder.path(),
                  readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  auto reminders = open();
  EXPECT_EQ(reminders->ScheduledCount(), 1);
  reminders->SendCustom(reminder(6, "new"));
  frame.raise();
  reminders->save();
  EXPECT_TRUE(reminders->hasPending());
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  fs::permissions(folder.path(), fs::perms::owner_all);
  fs::permissions(folder.file(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(shown, std::vector<std::string>{"kept"});
  EXPECT_EQ(log.lines.size(), 1u);
  reminders->save();
  EXPECT_FALSE(reminders->hasPending());
  EXPECT_EQ(OtherProgram(folder.file()).rows("SELECT id, title FROM notifications ORDER BY id"), "6|new");
}

// A file that cannot even be opened (its folder is a plain file): the schedule lives in memory
// and goes into the file once the folder is there.
TEST_F(ReminderTable, AFileThatCannotBeOpenedIsWrittenWhenItCanBe) {
  const fs::path blocker = folder.path() / "later_a_folder";
  std::ofstream(blocker) << "plain file";
  const std::string unreachable = (blocker / "saved_state.db").string();
  ScheduledNotifications reminders(unreachable, clock, frame, {}, {});
  reminders.SendCustom(reminder(1, "daily", "daily-reward"));
  EXPECT_TRUE(reminders.hasPending());
  EXPECT_EQ(log.lines.size(), 1u);
  fs::remove(blocker);
  fs::create_directories(blocker);
  reminders.save();
  EXPECT_FALSE(reminders.hasPending());
  EXPECT_EQ(OtherProgram(unreachable).rows("SELECT id, title FROM notifications"), "1|daily");
}

// A file locked at the start (a rollback journal, so that not even reading gets through) is
// read once a retry does: its rows join the schedule, except where this session's own
// scheduling took the channel.
TEST_F(ReminderTable, RowsReadLateJoinTheScheduleAndNothingOfTheFileIsLost) {
  const fs::path file = folder.path() / "journal.db";
  {
    OtherProgram other(file.string());
    other.exec("INSERT INTO notifications VALUES (4, 'daily-reward', 'old daily', 'm', 1, 86400)");
    other.exec("INSERT INTO notifications VALUES (9, '', 'other', 'm', " + std::to_string(kNow + kDay) +
               ", 0)");
  }
  OtherProgram locker(file.string());
  locker.exec("BEGIN EXCLUSIVE");
  ScheduledNotifications reminders(file.string(), clock, frame, {}, {});
  EXPECT_EQ(reminders.ScheduledCount(), 0);
  EXPECT_TRUE(reminders.hasPending());
  reminders.SendCustom(reminder(reminders.GenerateNotificationId(), "new daily", "daily-reward"));
  locker.exec("ROLLBACK");
  reminders.save();
  EXPECT_FALSE(reminders.hasPending());
  ASSERT_EQ(reminders.ScheduledCount(), 2);
  EXPECT_EQ(locker.rows("SELECT title FROM notifications ORDER BY id"), "new daily;other");
}

// ---- the notifier on a real session bus -----------------------------------------------------

// Texts as a row of another writer may hold them arrive on the bus as valid UTF-8 (libdbus
// aborts the process on any other), with the desktop entry named; the notifier's connection is
// closed when it goes (libdbus aborts on a private connection dropped open).
TEST(ReminderBus, TextsArriveAsUtf8WithTheDesktopEntryAndTheConnectionCloses) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon or dbus-monitor is not installed (dbus-bin)";
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string title, message;
    std::string wantTitle, wantMessage;
  };
  const Case cases[] = {
      {"Brakkalor", "Get your free spin", "Brakkalor", "Get your free spin"},
      {"\xff"
       "A\xfe",
       "ok", fffd + "A" + fffd, "ok"},
      {"\xc0\xaf overlong", "\xed\xa0\x80 surrogate", fffd + fffd + " overlong",
       fffd + fffd + fffd + " surrogate"},
      {"\xf4\x90\x80\x80", "cut \xe2\x82", fffd + fffd + fffd + fffd, "cut " + fffd + fffd},
      {"\xf0\x9f\x9a\x97 \xef\xbf\xbf", std::string("nul\0here", 8), "\xf0\x9f\x9a\x97 \xef\xbf\xbf",
       "nul" + fffd + "here"},
      {std::string(10000, 'x'), "long", std::string(4096, 'x'), "long"},
  };
  // One at a time, each waited for on the bus, so that a slow monitor on a loaded machine is
  // not mistaken for a lost call.
  std::vector<NotifyCall> calls;
  const auto arrived = [&](std::size_t n) {
    for (int i = 0; i < 400 && calls.size() < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      calls = bus.calls();
    }
    return calls.size() >= n;
  };
  {
    DbusNotifier notifier(bus.address());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_TRUE(notifier.show(cases[i].title, cases[i].message));
      ASSERT_TRUE(arrived(i + 1)) << "case " << i << "\n" << bus.transcript();
    }
  }
  ASSERT_EQ(calls.size(), std::size(cases)) << bus.transcript();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].app, "Brakkalor");
    EXPECT_EQ(calls[i].summary, cases[i].wantTitle) << "case " << i;
    EXPECT_EQ(calls[i].body, cases[i].wantMessage) << "case " << i;
    EXPECT_EQ(calls[i].hints, (std::vector<std::string>{"desktop-entry", "org.brakkalor.Brakkalor"}));
  }
}

TEST(ReminderBus, WithoutABusOneLineAndNothingShown) {
  LogCapture log;
  DbusNotifier notifier("unix:path=" + (fs::temp_directory_path() / "brak-no-bus-here").string());
  EXPECT_FALSE(notifier.show("t", "m"));
  EXPECT_FALSE(notifier.show("t", "m"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.contains("notifications: no session bus"));
}

}  // namespace
}  // namespace brak::test::reminders
