// The game as a client of the online leaderboards, end to end: the real game binary signs in with
// --player, plays a run and uploads it to the real server, whose real workers verify it against a
// real PostgreSQL (server_fixture.h); and a game that finds no server queues its runs in the save
// and sends them once the server answers.
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

bool logged(const std::vector<nlohmann::json>& frames, const std::string& part) {
  for (const auto& f : frames)
    for (const auto& e : f.value("events", nlohmann::json::array()))
      if (e.is_string() && e.get<std::string>().find(part) != std::string::npos) return true;
  return false;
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

}  // namespace
}  // namespace brak::test
