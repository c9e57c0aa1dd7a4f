// The daily reminder on the real game: the first visit to the menu schedules it (a notify event
// and "LastEnter"); a visit a day later gives the free reward a second after the menu opens. In
// a window, under Xvfb with a private session bus, a due reminder reaches the bus and the game
// still stops cleanly; a write that fails under a lock reaches the file before exit; the
// headless demo leaves the player's save as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "game_process.h"
#include "support/desktop_session.h"
#include "support/sqlite_rows.h"

namespace brak::test {
namespace {

constexpr long long kStart = 639'159'120'000'000'000;  // the headless runs' date
constexpr long long kHour = 36'000'000'000;

std::vector<std::string> menuRun(const ScratchDir& dir, long long clock, int frames) {
  const GameRun r = runGame(dir, {"--headless", "--save", dir / "save.db", "--clock", std::to_string(clock),
                                  "--frames", std::to_string(frames), "--trace", dir / "trace.jsonl"});
  EXPECT_EQ(r.status, 0) << r.err;
  return traceEvents(readTrace(dir / "trace.jsonl"));
}

bool starts(const std::vector<std::string>& events, const std::string& prefix) {
  return std::any_of(events.begin(), events.end(),
                     [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

TEST(ReminderScenario, TheFirstVisitSchedulesItAndADayLaterTheRewardComes) {
  ScratchDir dir;
  auto events = menuRun(dir, kStart, 30);
  EXPECT_TRUE(starts(events, "notify:Brakkalor|Get your free spin|86400|86400"));
  EXPECT_TRUE(starts(events, "save:LastEnter=" + std::to_string(kStart).substr(0, 10)));
  EXPECT_FALSE(starts(events, "save:Coins=100"));

  // Two hours later: nothing yet.
  events = menuRun(dir, kStart + 2 * kHour, 120);
  EXPECT_FALSE(starts(events, "notify:"));
  EXPECT_FALSE(starts(events, "save:Coins=100"));

  // A day and an hour later: the reward a second after the menu opens, and a new schedule.
  events = menuRun(dir, kStart + 25 * kHour, 120);
  EXPECT_TRUE(starts(events, "save:Coins=100"));
  EXPECT_TRUE(starts(events, "notify:Brakkalor|Get your free spin|86400|86400"));
  EXPECT_TRUE(starts(events, "save:LastEnter=" + std::to_string(kStart + 25 * kHour).substr(0, 10)));
}

// ---- the window, on a session bus -------------------------------------------------------------

// Every row of `sql` in the file at `path`, columns joined by '|' and rows by ';'.
std::string reminderRows(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // Read-write, so that closing removes the WAL's files as the game's own close does.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "<no file>";
  }
  const std::string out = sqliteRows(db, sql);
  sqlite3_close(db);
  return out;
}

void execOn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  char* error = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error))
    ADD_FAILURE() << sql << ": " << (error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  sqlite3_close(db);
}

class ReminderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (display.display().empty()) GTEST_SKIP() << "Xvfb is not installed (xvfb); the window is not tested";
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon or dbus-monitor is not installed (dbus-bin)";
  }
  // A window session of `frames` frames on the virtual display, the session bus being ours.
  GameRun window(long long clock, int frames) {
    GameRun r = runProgram(
        dir, BRAKKALOR_BINARY,
        {"--save", dir / "save.db", "--clock", std::to_string(clock), "--frames", std::to_string(frames)},
        {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
        {"DISPLAY=" + display.display(), "DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    EXPECT_EQ(r.err.find("headless demo"), std::string::npos) << "it should have opened a window: " << r.err;
    return r;
  }
  // The Notify calls, once `count` have come or two seconds have passed.
  std::vector<NotifyCall> calls(std::size_t count) {
    std::vector<NotifyCall> got = bus.calls();
    for (int i = 0; i < 80 && got.size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      got = bus.calls();
    }
    return got;
  }
  ScratchDir dir;
  VirtualDisplay display;
  SessionBus bus;
};

const std::vector<std::string> kDesktopEntry{"desktop-entry", "org.brakkalor.Brakkalor"};

// The first session schedules the daily reminder; the next, two days later, shows it once as it
// starts, and both end with status 0 and their summary line.
TEST_F(ReminderWindow, ADueReminderReachesTheBusAndTheSessionStopsCleanly) {
  GameRun first = window(kStart, 30);
  if (first.err.find("no OpenGL 3.3") != std::string::npos)
    GTEST_SKIP() << "no GL 3.3 on Xvfb: " << first.err;
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("{\"frames\":30,"), std::string::npos) << first.out;
  EXPECT_NE(reminderRows(dir / "save.db", "SELECT title FROM notifications"), "");

  GameRun later = window(kStart + 48 * kHour, 30);
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_NE(later.out.find("{\"frames\":30,"), std::string::npos) << later.out;
  const std::vector<NotifyCall> got = calls(1);
  ASSERT_EQ(got.size(), 1u) << bus.transcript();
  EXPECT_EQ(got[0].app, "Brakkalor");
  EXPECT_EQ(got[0].summary, "Brakkalor");
  EXPECT_EQ(got[0].body, "Get your free spin");
  EXPECT_EQ(got[0].hints, kDesktopEntry);
}

// Texts of another writer that are not UTF-8 arrive with U+FFFD for each bad byte; the one-off
// row is done and goes.
TEST_F(ReminderWindow, TextsThatAreNotUtf8AreShownRepaired) {
  ASSERT_EQ(runGame(dir, {"--headless", "--save", dir / "save.db", "--frames", "3"}).status, 0);
  execOn(dir / "save.db",
         "INSERT INTO notifications VALUES (100, '', cast(x'ff41fe' as text), cast(x'c0af206f6b' as text), "
         "1, 0)");
  GameRun r = window(kStart + kHour, 30);
  if (r.err.find("no OpenGL 3.3") != std::string::npos) GTEST_SKIP() << "no GL 3.3 on Xvfb: " << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("{\"frames\":30,"), std::string::npos) << r.out;
  const std::vector<NotifyCall> got = calls(1);
  ASSERT_EQ(got.size(), 1u) << bus.transcript();
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(got[0].summary, fffd + "A" + fffd);
  EXPECT_EQ(got[0].body, fffd + fffd + " ok");
  EXPECT_EQ(got[0].hints, kDesktopEntry);
  EXPECT_EQ(reminderRows(dir / "save.db", "SELECT id FROM notifications WHERE id = 100"), "");
}

// ---- failed writes, the demo -------------------------------------------------------------------

// Another program holds the write lock through the run and for a few seconds after: the reminder
// the menu schedules still reaches the file before the game ends.
TEST(ReminderScenario, AReminderWrittenUnderALockReachesTheFileBeforeExit) {
  ScratchDir dir;
  const std::string save = dir / "save.db";
  ASSERT_EQ(runGame(dir, {"--headless", "--save", save, "--scene", "City", "--frames", "3"}).status, 0);
  ASSERT_EQ(reminderRows(save, "SELECT count(*) FROM notifications"), "0");
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(save.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock goes once the game has said that its write failed (it writes stderr to the scratch
  // folder as it runs), however long a loaded machine takes to get there; the game's end then
  // waits for the write.
  std::thread release([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readText(dir / "stderr.txt").find("could not write the reminders") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  const GameRun r =
      runGame(dir, {"--headless", "--save", save, "--clock", std::to_string(kStart), "--frames", "30"});
  release.join();
  sqlite3_close(locker);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("notifications: could not write the reminders"), std::string::npos) << r.err;
  // Scheduled a day from the frame it was made on, a few frames after the start.
  EXPECT_EQ(reminderRows(save, "SELECT channel, title, due - " + std::to_string(kStart + 24 * kHour) +
                                   " BETWEEN 0 AND 10000000 FROM notifications"),
            "daily-reward|Brakkalor|1");
}

// The demo (no display, no --save) plays by itself: the player's save keeps every row as it was,
// and no file appears beside it, whatever the demo plays.
TEST(ReminderScenario, TheDemoLeavesThePlayersSaveAsItWas) {
  const std::vector<std::string> demos[] = {{"--frames", "30"}, {"--autopilot", "--frames", "30"}};
  for (const auto& args : demos) {
    ScratchDir dir;
    const std::string data = dir / "data";
    const std::string save = data + "/brakkalor/saved_state.db";
    ASSERT_EQ(runGame(dir, {"--headless", "--save", save, "--clock", "1000", "--frames", "3"}).status, 0);
    auto listing = [&] {
      std::vector<std::string> files;
      for (const auto& e : std::filesystem::recursive_directory_iterator(data))
        files.push_back(e.path().string());
      std::sort(files.begin(), files.end());
      return files;
    };
    const auto filesBefore = listing();
    const std::string remindersBefore = reminderRows(save, "SELECT * FROM notifications ORDER BY id");
    const std::string stateBefore = reminderRows(save, "SELECT key, value FROM saved_state ORDER BY key");
    ASSERT_NE(remindersBefore, "");

    const GameRun r =
        runProgram(dir, BRAKKALOR_BINARY, args, {"DISPLAY", "WAYLAND_DISPLAY"},
                   {"XDG_DATA_HOME=" + data, "XDG_CACHE_HOME=" + (dir / "cache"), "HOME=" + (dir / "home")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("running the headless demo"), std::string::npos) << r.err;
    EXPECT_EQ(listing(), filesBefore) << args[0];
    EXPECT_EQ(reminderRows(save, "SELECT * FROM notifications ORDER BY id"), remindersBefore) << args[0];
    EXPECT_EQ(reminderRows(save, "SELECT key, value FROM saved_state ORDER BY key"), stateBefore) << args[0];
    EXPECT_FALSE(std::filesystem::exists(dir / "home")) << args[0];
    EXPECT_FALSE(std::filesystem::exists(dir / "cache")) << args[0];
  }
}

}  // namespace
}  // namespace brak::test
