// The game as a client of the online leaderboards, end to end: the real game binary signs in with
// --player, plays a run and uploads it to the real server, whose real workers verify it against a
// real PostgreSQL (server_fixture.h); a game that finds no server queues its runs in the save and
// sends them once the server answers; the leaderboard screen shows the server's top ten, watches a
// run it fetches, signs out and deletes the account; and a sign-in that the server does not answer
// says so once for the outage.
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/local_leaderboard.h"
#include "backends/desktop/online_leaderboard.h"
#include "backends/desktop/sqlite_store.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "scenarios/focus_walk.h"
#include "server/client.h"
#include "server/server_fixture.h"

namespace brak::test {
namespace {

// A loopback port nobody listens on now (the kernel's pick, released at once).
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// A listener on a loopback port that takes each connection and closes it at once, noting when:
// a server that is down, to a client (its requests get no answer).
class RefusingListener {
 public:
  RefusingListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0) return;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    doorman_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        {
          const std::lock_guard<std::mutex> hold(mutex_);
          attempts_.push_back(std::chrono::steady_clock::now());
        }
        ::close(c);
      }
    });
  }
  ~RefusingListener() { close(); }
  RefusingListener(const RefusingListener&) = delete;
  RefusingListener& operator=(const RefusingListener&) = delete;

  // Stops listening; the port is free again.
  void close() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    fd_ = -1;
    if (doorman_.joinable()) doorman_.join();
  }
  // When each connection came.
  std::vector<std::chrono::steady_clock::time_point> attempts() const {
    const std::lock_guard<std::mutex> hold(mutex_);
    return attempts_;
  }
  int port = 0;

 private:
  int fd_ = -1;
  std::thread doorman_;
  mutable std::mutex mutex_;
  std::vector<std::chrono::steady_clock::time_point> attempts_;
};

int pendingRows(const std::string& save) {
  sqlite3* db = nullptr;
  int rows = -1;
  if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM pending_uploads", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      rows = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return rows;
}

// The save's online account row: whether the player is signed in, -1 when there is no row.
int signedInRow(const std::string& save) {
  sqlite3* db = nullptr;
  int on = -1;
  if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT signed_in FROM online_account", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      on = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return on;
}

class GameClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PgCluster::shared().ok()) << PgCluster::shared().error();
    db = PgCluster::shared().freshDatabase();
  }
  void startServer(int port) {
    http = std::make_unique<ServerProcess>(
        dir, "http", std::vector<std::string>{"--db", db, "--port", std::to_string(port), "--threads", "4"},
        true);
    ASSERT_FALSE(http->url().empty()) << http->log();
    worker = std::make_unique<ServerProcess>(dir, "worker", std::vector<std::string>{"--worker", "--db", db},
                                             false);
  }
  // A session of the game on the save `save.db`: `script` as its input, its trace returned.
  std::vector<nlohmann::json> play(const std::string& server, const std::string& scene,
                                   const std::string& script, int frames) {
    std::ofstream(dir / "input.txt", std::ios::trunc) << script;
    const auto run = runGame(dir, {"--headless", "--save", dir / "save.db", "--seed", "3", "--scene", scene,
                                   "--input", dir / "input.txt", "--frames", std::to_string(frames),
                                   "--trace", dir / "trace.jsonl", "--server", server, "--player", "Zoë K"});
    EXPECT_EQ(run.status, 0) << run.err;
    lastErr = run.err;
    return readTrace(dir / "trace.jsonl");
  }
  // The board of City once it holds `name`, waiting for the workers; empty when it never does.
  nlohmann::json boardWith(const std::string& name) {
    server::Client client(http->url());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      const auto r = client.board("City", 10);
      if (r.status == 200)
        for (const auto& e : r.body["entries"])
          if (e.value("name", "") == name) return r.body;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

  ScratchDir dir;
  std::string db;
  std::unique_ptr<ServerProcess> http, worker;
  std::string lastErr;
};

// The frame whose events first hold `part`, or -1.
int loggedAt(const std::vector<nlohmann::json>& frames, const std::string& part) {
  for (const auto& f : frames)
    for (const auto& e : f.value("events", nlohmann::json::array()))
      if (e.is_string() && e.get<std::string>().find(part) != std::string::npos) return f.value("frame", 0);
  return -1;
}

bool logged(const std::vector<nlohmann::json>& frames, const std::string& part) {
  return loggedAt(frames, part) >= 0;
}

// The widgets the focus reached in a trace.
std::set<std::string> focused(const std::vector<nlohmann::json>& frames) {
  std::set<std::string> reached;
  for (const auto& f : frames)
    if (f.contains("focus")) reached.insert(f["focus"]["button"].get<std::string>());
  return reached;
}

// The widgets the focus reached from frame `from` to frame `to`.
std::set<std::string> focusedBetween(const std::vector<nlohmann::json>& frames, int from, int to) {
  std::set<std::string> reached;
  for (const auto& f : frames)
    if (f.contains("focus") && f.value("frame", 0) >= from && f.value("frame", 0) <= to)
      reached.insert(f["focus"]["button"].get<std::string>());
  return reached;
}

// How many lines of the trace's events hold `part`.
int loggedTimes(const std::vector<nlohmann::json>& frames, const std::string& part) {
  int times = 0;
  for (const auto& f : frames)
    for (const auto& e : f.value("events", nlohmann::json::array()))
      if (e.is_string() && e.get<std::string>().find(part) != std::string::npos) ++times;
  return times;
}

// The arrows' walk over a screen from `frame` on, two frames a key.
std::string walkFrom(int frame) {
  std::string walk;
  for (const std::string& k : focusWalkKeys()) {
    walk += keyLines(frame, k);
    frame += 2;
  }
  return walk;
}

constexpr const char* kCityRun = "30 click startButton\n";

TEST_F(GameClient, ARunPlayedWithPlayerAndServerIsUploadedVerifiedAndRanked) {
  startServer(0);
  const auto frames = play(http->url(), "City", kCityRun, 2400);
  EXPECT_TRUE(logged(frames, "Online leaderboard: signed in as player")) << lastErr;
  EXPECT_TRUE(logged(frames, "waits to be uploaded")) << lastErr;
  const nlohmann::json board = boardWith("Zoë K");
  ASSERT_FALSE(board.empty()) << lastErr << http->log() << worker->log();
  const auto& top = board["entries"][0];
  EXPECT_EQ(top["rank"], 1);
  EXPECT_GT(top["score"].get<int>(), 0);
  EXPECT_EQ(pendingRows(dir / "save.db"), 0);

  // The secret key: a file of its own, for the player's eyes only, in no trace or log.
  const std::string keyFile = dir / "save.db.key";
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string key = readText(keyFile);
  ASSERT_EQ(key.size(), 64u);
  const std::string secret64 = server::toBase64(key);
  const std::string seed64 = server::toBase64(key.substr(0, 32));
  for (const auto& text : {readText(dir / "trace.jsonl"), lastErr, readText(dir / "save.db")}) {
    EXPECT_EQ(text.find(secret64), std::string::npos);
    EXPECT_EQ(text.find(seed64), std::string::npos);
    EXPECT_EQ(text.find(key), std::string::npos);
  }
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path() / "replays"))
    if (e.is_regular_file()) {
      EXPECT_EQ(readText(e.path()).find(secret64), std::string::npos);
    }
}

TEST_F(GameClient, OfflineRunsQueueTheScreenShowsLocalBestsAndTheQueueDrainsLater) {
  const int port = freePort();
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  play(url, "City", kCityRun, 2400);
  EXPECT_EQ(pendingRows(dir / "save.db"), 1) << lastErr;

  // Offline the leaderboard screen opens on this device's bests; no error panel comes.
  const auto menu = play(url, "MainMenu", "30 click GPSLeaderboard\n", 60);
  EXPECT_TRUE(logged(menu, "Leaderboard: 1 leaderboards kept")) << lastErr;
  EXPECT_EQ(menu.back()["menu"]["panel"], "leaderboard") << menu.back().dump();
  EXPECT_EQ(menu.back()["menu"]["connected"], false);
  EXPECT_EQ(pendingRows(dir / "save.db"), 1);

  // The server comes up on that address: the next session sends what waited.
  startServer(port);
  play(url, "MainMenu", "", 30);
  EXPECT_NE(lastErr.find("the City run of"), std::string::npos) << lastErr;
  EXPECT_NE(lastErr.find("was uploaded"), std::string::npos) << lastErr;
  EXPECT_EQ(pendingRows(dir / "save.db"), 0);
  EXPECT_FALSE(boardWith("Zoë K").empty()) << http->log() << worker->log();
}

// Online the screen's top ten names each place of the level's board; the watch button of a place
// fetches its run, which verifies here and plays; the arrows reach every button of the screen and
// of the board, and Escape steps back from the board to the screen, then closes it.
TEST_F(GameClient, TheTopTenNamesThePlacesAndWatchFetchesVerifiesAndPlaysTheRun) {
  startServer(0);
  play(http->url(), "City", kCityRun, 2400);
  const nlohmann::json board = boardWith("Zoë K");
  ASSERT_FALSE(board.empty()) << lastErr << http->log() << worker->log();
  const std::int64_t run = board["entries"][0]["run"].get<std::int64_t>();
  ASSERT_GT(run, 0);

  const auto menu =
      play(http->url(), "MainMenu",
           "30 click GPSLeaderboard\n40 click onlineBoardsButton\n50 click onlineWatchButtons0\n"
           "60 key Escape down\n61 key Escape up\n70 key Escape down\n71 key Escape up\n",
           90);
  EXPECT_EQ(loggedAt(menu, "Leaderboard: fetching the run " + std::to_string(run) + " of Zoë K"), 50)
      << lastErr;
  const std::string file = "online-" + std::to_string(run) + ".jsonl";
  EXPECT_NE(lastErr.find("replays: checking the fetched run " + file), std::string::npos) << lastErr;
  EXPECT_NE(lastErr.find("replays: playing the fetched run " + file), std::string::npos) << lastErr;
  EXPECT_EQ(lastErr.find("does not verify"), std::string::npos) << lastErr;
  // What was fetched is the run the server keeps, byte for byte.
  const auto kept = server::Client(http->url()).replay(run);
  ASSERT_EQ(kept.status, 200);
  EXPECT_EQ(readText((dir.path() / "replays" / "online" / file).string()), kept.text);
  // The first Escape closes the board alone, the second the screen.
  ASSERT_GT(menu.size(), 80u);
  EXPECT_EQ(menu[65]["menu"]["panel"], "leaderboard");
  EXPECT_EQ(menu[80]["menu"]["panel"], "none");

  const auto screen = play(http->url(), "MainMenu", "30 click GPSLeaderboard\n" + walkFrom(40), 600);
  // The City run's replay is kept here: its row's watch button shows too.
  EXPECT_EQ(focused(screen), (std::set<std::string>{"watchButtons0", "onlineBoardsButton", "signOutButton",
                                                    "deleteAccountButton", "closeLeaderboardButton"}));
  const auto top = play(http->url(), "MainMenu",
                        "30 click GPSLeaderboard\n40 click onlineBoardsButton\n" + walkFrom(50), 600);
  EXPECT_EQ(focused(top), (std::set<std::string>{"previousBoardButton", "nextBoardButton",
                                                 "onlineWatchButtons0", "closeBoardButton"}));
}

// Signing out keeps the key (the next sign-in is the same player); deleting, once the question is
// answered yes, takes the player's runs off the server's board and the key off this device.
TEST_F(GameClient, SignOutKeepsTheKeyAndDeletingTheAccountTakesItsRunsOffTheBoard) {
  startServer(0);
  play(http->url(), "City", kCityRun, 2400);
  ASSERT_FALSE(boardWith("Zoë K").empty()) << lastErr << http->log() << worker->log();
  const std::string keyFile = dir / "save.db.key";
  const std::string key = readText(keyFile);
  ASSERT_EQ(key.size(), 64u);

  const auto out = play(http->url(), "MainMenu", "30 click GPSLeaderboard\n40 click signOutButton\n", 60);
  EXPECT_EQ(loggedAt(out, "Online leaderboard: signed out"), 40) << lastErr;
  EXPECT_EQ(readText(keyFile), key);
  EXPECT_EQ(signedInRow(dir / "save.db"), 0);

  const auto gone = play(http->url(), "MainMenu",
                         "30 click GPSLeaderboard\n40 click deleteAccountButton\n45 click deleteNoButton\n"
                         "50 click deleteAccountButton\n55 click deleteYesButton\n",
                         90);
  EXPECT_GE(loggedAt(gone, "Online leaderboard: the account was deleted"), 55) << lastErr;
  EXPECT_FALSE(std::filesystem::exists(keyFile));
  EXPECT_EQ(signedInRow(dir / "save.db"), -1);
  const auto after = server::Client(http->url()).board("City", 10);
  ASSERT_EQ(after.status, 200) << after.text;
  for (const auto& e : after.body["entries"]) EXPECT_NE(e.value("name", ""), "Zoë K") << after.text;
  // The screen stays open on this device's bests.
  ASSERT_GT(gone.size(), 80u);
  EXPECT_EQ(gone[80]["menu"]["panel"], "leaderboard");
}

// A sign-in while the server is down: one line however many times it is tried, and one when the
// server answers again. Down: a listener on the port that closes every connection it takes.
TEST_F(GameClient, ASignInThatGetsNoAnswerIsLoggedOncePerOutage) {
  RefusingListener door;
  ASSERT_GT(door.port, 0);
  const int port = door.port;

  std::vector<std::string> lines;
  LogSink previous = setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  ManualClock clock(0);
  auto file = SqliteStore::open((dir.path() / "save.db").string(), clock);
  LocalLeaderboard local(*file, *file, clock);
  Event<> frameStarted;
  brak::OnlineLeaderboard::Config config;
  config.server = "http://127.0.0.1:" + std::to_string(port);
  config.keyFile = dir.path() / "save.db.key";
  config.player = "Zoë K";
  config.requestTimeoutSeconds = 2;
  brak::OnlineLeaderboard online(local, *file, frameStarted, config);
  const auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  // The first try and its retry a second later (the wait doubles from 1 s).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (door.attempts().size() < 2 && std::chrono::steady_clock::now() < until) {
    frameStarted.raise();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (int i = 0; i < 20; ++i) {
    frameStarted.raise();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  door.close();
  EXPECT_GE(door.attempts().size(), 2u);
  EXPECT_EQ(count("the server did not answer the sign-in"), 1);
  EXPECT_EQ(count("answers the sign-in again"), 0);

  // The server comes up on that port: the next retry is answered, and says so once.
  ASSERT_TRUE(PgCluster::shared().ok());
  startServer(port);
  const auto answered = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (online.playerId() <= 0 && std::chrono::steady_clock::now() < answered) {
    frameStarted.raise();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  setLogSink(std::move(previous));
  EXPECT_GT(online.playerId(), 0);
  EXPECT_EQ(count("the server did not answer the sign-in"), 1);
  EXPECT_EQ(count("answers the sign-in again"), 1);
  EXPECT_EQ(count("signed in as player"), 1);
}

// A run that the server keeps but that does not check out here (its replay edited in the server's
// database after it was verified) plays nothing: a message over the board says so, the focus goes
// to its button alone, and the button, Escape and the pad's B each dismiss it, back to the board.
TEST_F(GameClient, AWatchedRunThatDoesNotCheckOutSaysSoUntilDismissed) {
  startServer(0);
  play(http->url(), "City", kCityRun, 2400);
  const nlohmann::json board = boardWith("Zoë K");
  ASSERT_FALSE(board.empty()) << lastErr << http->log() << worker->log();
  const std::int64_t run = board["entries"][0]["run"].get<std::int64_t>();
  {
    pqxx::connection c(db);
    pqxx::work w(c);
    w.exec_params("UPDATE runs SET replay = convert_to($1, 'UTF8') WHERE id = $2", "not a replay\n", run);
    w.commit();
  }

  struct Dismissal {
    const char* how;
    std::string (*press)(int frame);
  };
  const Dismissal dismissals[] = {
      {"its button", [](int f) { return std::to_string(f) + " click watchMessageOkButton\n"; }},
      {"Escape", [](int f) { return keyLines(f, "Escape"); }},
      {"the pad's B", [](int f) { return padLines(f, "Escape"); }},
  };
  // Each watch at `start`: the arrows over the message, the dismissal, the arrows over the board.
  std::string script = "30 click GPSLeaderboard\n40 click onlineBoardsButton\n";
  const auto shortWalk = [](int frame) {
    std::string walk;
    for (const std::string& k : focusWalkKeys(30)) {
      walk += keyLines(frame, k);
      frame += 2;
    }
    return walk;
  };
  for (std::size_t i = 0; i < std::size(dismissals); ++i) {
    const int start = 50 + 150 * static_cast<int>(i);
    script += std::to_string(start) + " click onlineWatchButtons0\n" + shortWalk(start + 10) +
              dismissals[i].press(start + 75) + shortWalk(start + 80);
  }
  const auto menu = play(http->url(), "MainMenu", script, 520);
  EXPECT_EQ(loggedTimes(menu, "Leaderboard: the watched run plays nothing (runNotVerified)"), 3) << lastErr;
  EXPECT_NE(lastErr.find("does not verify here; not played"), std::string::npos) << lastErr;
  EXPECT_EQ(lastErr.find("replays: playing the fetched run"), std::string::npos) << lastErr;
  for (std::size_t i = 0; i < std::size(dismissals); ++i) {
    SCOPED_TRACE(dismissals[i].how);
    const int start = 50 + 150 * static_cast<int>(i);
    EXPECT_EQ(focusedBetween(menu, start + 12, start + 70), std::set<std::string>{"watchMessageOkButton"});
    const std::set<std::string> after = focusedBetween(menu, start + 82, start + 140);
    EXPECT_FALSE(after.empty());
    EXPECT_EQ(after.count("watchMessageOkButton"), 0u);
    ASSERT_GT(menu.size(), static_cast<std::size_t>(start + 140));
    EXPECT_EQ(menu[static_cast<std::size_t>(start + 140)]["menu"]["panel"], "leaderboard");
  }
}

// A watch whose fetch gets no replay says so; one whose fetch comes hands the file on to be
// checked. The service alone, on the real server: up, or stopped after the boards came.
TEST_F(GameClient, AFetchThatGetsNoReplayRaisesNotFetched) {
  startServer(0);
  play(http->url(), "City", kCityRun, 2400);
  const nlohmann::json board = boardWith("Zoë K");
  ASSERT_FALSE(board.empty()) << lastErr << http->log() << worker->log();
  const std::int64_t run = board["entries"][0]["run"].get<std::int64_t>();

  struct Case {
    const char* name;
    bool stopServer;
  };
  for (const Case& c : {Case{"server up", false}, Case{"server stopped", true}}) {
    SCOPED_TRACE(c.name);
    ManualClock clock(0);
    auto file = SqliteStore::open((dir.path() / "save.db").string(), clock);
    LocalLeaderboard local(*file, *file, clock);
    Event<> frameStarted;
    brak::OnlineLeaderboard::Config config;
    config.server = http->url();
    config.keyFile = dir.path() / "save.db.key";
    config.levels = {{"city", "City"}};
    config.requestTimeoutSeconds = 2;
    brak::OnlineLeaderboard online(local, *file, frameStarted, config);
    std::vector<std::filesystem::path> fetched;
    std::vector<Leaderboard::WatchFailure> failures;
    online.fetchedDir = dir.path() / "fetched";
    online.playFetched = [&](const std::filesystem::path& f) { fetched.push_back(f); };
    Subscription failed =
        online.watchFailed.subscribe([&](Leaderboard::WatchFailure why) { failures.push_back(why); });
    const auto pump = [&](const std::function<bool()>& until) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!until() && std::chrono::steady_clock::now() < deadline) {
        frameStarted.raise();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    online.showLeaderboard({});
    pump([&] { return online.onlineBoard("city") && !online.onlineBoard("city")->top.empty(); });
    ASSERT_NE(online.onlineBoard("city"), nullptr);
    if (c.stopServer) {
      http.reset();
      worker.reset();
    }
    ASSERT_TRUE(online.watchOnline(run));
    pump([&] { return !fetched.empty() || !failures.empty(); });
    if (c.stopServer) {
      EXPECT_EQ(failures, std::vector<Leaderboard::WatchFailure>{Leaderboard::WatchFailure::NotFetched});
      EXPECT_TRUE(fetched.empty());
    } else {
      EXPECT_TRUE(failures.empty());
      ASSERT_EQ(fetched.size(), 1u);
      EXPECT_EQ(readText(fetched[0].string()), server::Client(http->url()).replay(run).text);
    }
    online.watchFailed.unsubscribe(failed);
  }
}

// Each sign-in that gets no answer doubles the wait before the next once: tries at about 0, 1, 3
// and 7 s. A loaded machine may come late, by up to a second here, never early.
TEST_F(GameClient, ASignInThatGetsNoAnswerWaitsOneTwoThenFourSeconds) {
  RefusingListener door;
  ASSERT_GT(door.port, 0);
  ManualClock clock(0);
  auto file = SqliteStore::open((dir.path() / "save.db").string(), clock);
  LocalLeaderboard local(*file, *file, clock);
  Event<> frameStarted;
  brak::OnlineLeaderboard::Config config;
  config.server = "http://127.0.0.1:" + std::to_string(door.port);
  config.keyFile = dir.path() / "save.db.key";
  config.player = "Zoë K";
  config.requestTimeoutSeconds = 2;
  brak::OnlineLeaderboard online(local, *file, frameStarted, config);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(14);
  while (door.attempts().size() < 4 && std::chrono::steady_clock::now() < until) {
    frameStarted.raise();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  door.close();
  const auto tries = door.attempts();
  EXPECT_GE(tries.size(), 4u);
  const double waits[] = {1, 2, 4};  // seconds
  for (std::size_t i = 0; i < std::size(waits) && i + 1 < tries.size(); ++i) {
    const double gap = std::chrono::duration<double>(tries[i + 1] - tries[i]).count();
    EXPECT_GE(gap, waits[i] - 0.05) << "before try " << i + 2;
    EXPECT_LE(gap, waits[i] + 1.0) << "before try " << i + 2;
  }
}

// After Sign out the leaderboard button opens the screen signed out, on this device's bests, with
// a Sign in button where Sign out was; that button signs in again.
TEST_F(GameClient, AfterSignOutTheButtonOpensTheScreenSignedOutAndSignInSignsIn) {
  startServer(0);
  play(http->url(), "City", kCityRun, 2400);
  ASSERT_FALSE(boardWith("Zoë K").empty()) << lastErr << http->log() << worker->log();

  const auto out = play(http->url(), "MainMenu",
                        "30 click GPSLeaderboard\n40 click signOutButton\n50 click closeLeaderboardButton\n"
                        "60 click GPSLeaderboard\n" +
                            walkFrom(70),
                        600);
  EXPECT_EQ(loggedAt(out, "Online leaderboard: signed out"), 40) << lastErr;
  EXPECT_FALSE(logged(out, "Online leaderboard: signed in as player")) << lastErr;
  ASSERT_GT(out.size(), 70u);
  EXPECT_EQ(out[45]["menu"]["panel"], "leaderboard");
  EXPECT_EQ(out[55]["menu"]["panel"], "none");
  EXPECT_EQ(out[70]["menu"]["panel"], "leaderboard");
  EXPECT_EQ(signedInRow(dir / "save.db"), 0);
  const std::set<std::string> reached = focusedBetween(out, 70, 600);
  EXPECT_EQ(reached.count("signInButton"), 1u);
  EXPECT_EQ(reached.count("signOutButton"), 0u);
  EXPECT_EQ(reached.count("closeLeaderboardButton"), 1u);

  // The next session (the player's name given again at start) signs in as before; signed out in
  // it, the screen's Sign in button signs in.
  const auto in = play(http->url(), "MainMenu",
                       "30 click GPSLeaderboard\n40 click signOutButton\n50 click signInButton\n", 90);
  EXPECT_EQ(loggedAt(in, "Online leaderboard: signed out"), 40) << lastErr;
  ASSERT_GT(in.size(), 50u);
  EXPECT_TRUE(logged({in.begin() + 50, in.end()}, "Online leaderboard: signed in as player")) << lastErr;
  EXPECT_EQ(signedInRow(dir / "save.db"), 1);
}

}  // namespace
}  // namespace brak::test
