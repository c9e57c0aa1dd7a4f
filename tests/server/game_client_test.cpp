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

#include <atomic>
#include <chrono>
#include <filesystem>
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
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  const int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  const int port = ntohs(a.sin_port);
  std::atomic<int> refused{0};
  std::thread doorman([&] {
    for (;;) {
      const int c = ::accept(listener, nullptr, nullptr);
      if (c < 0) return;
      ++refused;
      ::close(c);
    }
  });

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
  while (refused < 2 && std::chrono::steady_clock::now() < until) {
    frameStarted.raise();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (int i = 0; i < 20; ++i) {
    frameStarted.raise();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::shutdown(listener, SHUT_RDWR);
  ::close(listener);
  doorman.join();
  EXPECT_GE(refused.load(), 2);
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

}  // namespace
}  // namespace brak::test
