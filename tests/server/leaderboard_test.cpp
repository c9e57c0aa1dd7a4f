// The online leaderboard end to end: runs recorded by the real game, submitted through the client
// library to the real server, verified by real workers replaying them in their sandbox, against
// a real PostgreSQL (server_fixture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <pqxx/pqxx>

#include "backends/desktop/replay_file.h"
#include "backends/desktop/sqlite_store.h"
#include "platform/clock.h"
#include "server/client.h"
#include "server/protocol.h"
#include "server/recorded_runs.h"
#include "server/server_fixture.h"
#include "server/store.h"

namespace brak::test {
namespace {

using server::Client;
using server::KeyPair;

constexpr auto kVerifyWait = std::chrono::seconds(20);

class OnlineLeaderboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PgCluster::shared().ok()) << PgCluster::shared().error();
    db = PgCluster::shared().freshDatabase();
  }
  // The HTTP server on a free port, with `args` added; its client.
  Client& startServer(std::vector<std::string> args = {}) {
    if (std::find(args.begin(), args.end(), "--threads") == args.end())
      args.insert(args.begin(), {"--threads", "4"});
    args.insert(args.begin(), {"--db", db, "--port", "0"});
    http = std::make_unique<ServerProcess>(dir, "http", args, true);
    EXPECT_FALSE(http->url().empty()) << http->log();
    client = std::make_unique<Client>(http->url());
    return *client;
  }
  std::unique_ptr<ServerProcess> startWorker(const std::string& name, std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--worker", "--db", db});
    return std::make_unique<ServerProcess>(dir, name, args, false);
  }
  std::int64_t registered(const KeyPair& keys, const std::string& name) {
    const auto r = client->registerPlayer(keys, name);
    EXPECT_EQ(r.status, 201) << r.text;
    return r.body.value("player", std::int64_t{0});
  }
  std::int64_t submitted(const KeyPair& keys, std::int64_t player, const std::string& replay) {
    const auto r = client->submitReplay(keys, player, replay);
    EXPECT_EQ(r.status, 202) << r.text;
    return r.body.value("run", std::int64_t{0});
  }

  ScratchDir dir;
  std::string db;
  std::unique_ptr<ServerProcess> http;
  std::unique_ptr<Client> client;
};

// Three players' runs, recorded by the game: each is verified by replay and ranked by its score,
// the board and a player's neighbourhood agree, and the replay comes back as it was sent.
TEST_F(OnlineLeaderboard, RecordedRunsAreVerifiedAndRankedByScore) {
  Client& c = startServer();
  EXPECT_EQ(c.health().status, 204);
  auto worker = startWorker("worker");
  const std::vector<std::string> replays = {
      recordRun(dir, "a", "30 click startButton\n"),
      recordRun(dir, "b", "30 click startButton\n100 down LeftButton\n130 up LeftButton\n"),
      recordRun(dir, "c", "1800 keyboard F2 down\n1801 keyboard F2 up\n", {"--autopilot"}),
  };
  std::vector<std::int64_t> scores, players, runs;
  for (std::size_t i = 0; i < replays.size(); ++i) {
    const ReplayRead read = parseReplay(replays[i]);
    ASSERT_TRUE(read) << read.error;
    scores.push_back(read.replay.score);
    const KeyPair keys = KeyPair::generate();
    players.push_back(registered(keys, "Player " + std::to_string(i)));
    runs.push_back(submitted(keys, players.back(), replays[i]));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto status = c.waitForRun(runs[i], kVerifyWait);
    ASSERT_EQ(status.body.value("status", ""), "verified") << status.text << worker->log();
    EXPECT_EQ(status.body["score"], scores[i]);
  }
  const auto expectedRank = [&](std::int64_t score) {
    return 1 + std::count_if(scores.begin(), scores.end(), [&](std::int64_t s) { return s > score; });
  };
  const auto top = c.board("City", 10);
  ASSERT_EQ(top.status, 200) << top.text;
  EXPECT_EQ(top.body["level"], "City");
  ASSERT_EQ(top.body["entries"].size(), 3u) << top.text;
  std::int64_t previous = std::numeric_limits<std::int64_t>::max();
  for (const auto& e : top.body["entries"]) {
    const auto i = static_cast<std::size_t>(
        std::find(players.begin(), players.end(), e["player"].get<std::int64_t>()) - players.begin());
    ASSERT_LT(i, players.size());
    EXPECT_EQ(e["score"], scores[i]);
    EXPECT_EQ(e["run"], runs[i]);
    EXPECT_EQ(e["name"], "Player " + std::to_string(i));
    EXPECT_EQ(e["rank"], expectedRank(scores[i])) << top.text;
    EXPECT_LE(e["score"].get<std::int64_t>(), previous);
    previous = e["score"];
  }
  EXPECT_EQ(c.board("City", 1).body["entries"].size(), 1u);
  EXPECT_EQ(c.board("Rally", 10).body["entries"].size(), 0u);

  const auto near = c.around("City", players[1]);
  ASSERT_EQ(near.status, 200) << near.text;
  EXPECT_EQ(near.body["entries"], top.body["entries"]);
  EXPECT_EQ(c.around("Rally", players[1]).status, 404);

  const auto replay = c.replay(runs[2]);
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.text, replays[2]);
  EXPECT_NE(worker->log().find("verified"), std::string::npos);
}

// Every way a run is refused, each with the reason the player reads: at once, with its HTTP
// status, or once a worker has replayed it.
TEST_F(OnlineLeaderboard, RefusedRunsSayWhy) {
  Client& c = startServer();
  auto worker = startWorker("worker");
  const std::string real =
      recordRun(dir, "real", "30 click startButton\n100 down LeftButton\n130 up LeftButton\n");
  const std::string learner = recordRun(dir, "learner", "30 click startButton\n", {}, true);
  const std::string another = recordRun(dir, "another", "30 click startButton\n", {}, false, 4);
  const ReplayRead read = parseReplay(real);
  ASSERT_TRUE(read) << read.error;
  const std::string score = std::to_string(read.replay.score);
  const std::string end = std::to_string(read.replay.endFrame);
  const std::string lastLine = "{\"end\":" + end + ",\"score\":" + score;
  const std::string inflated = "{\"end\":" + end + ",\"score\":" + std::to_string(read.replay.score + 50);
  const KeyPair keys = KeyPair::generate();
  const KeyPair stranger = KeyPair::generate();
  const std::int64_t player = registered(keys, "Tester");

  struct Row {
    const char* what;
    std::string replay;
    std::int64_t claimedScore;  // -1: as the replay records
    const KeyPair* signer;
    int status;          // the HTTP answer
    const char* reason;  // in the answer, or in the run's status once checked
  };
  const Row rows[] = {
      {"a score raised after recording", replaced(real, lastLine, inflated), -1, &keys, 202,
       "does not reach"},
      {"inputs moved after recording", replaced(real, "\"f\":", "\"f\":1"), -1, &keys, 202, "does not reach"},
      {"a claim the replay does not record", another, parseReplay(another).replay.score + 1, &keys, 202,
       "not the claimed score"},
      {"another rules version", replaced(real, "\"rules\":2", "\"rules\":1"), -1, &keys, 202,
       "rules version 1"},
      {"a learner run", learner, -1, &keys, 202, "SlowGameSpeed"},
      {"a malformed replay", replaced(real, "\"inputs\":[", "\"inputs\":{"), read.replay.score, &keys, 202,
       "malformed"},
      {"a bad signature", real, -1, &stranger, 401, "signature"},
      {"over the size cap", real + std::string(kMaxReplayBytes, ' '), read.replay.score, &keys, 413, "cap"},
      {"the real run", real, -1, &keys, 202, ""},
      {"the same replay twice", real, -1, &keys, 409, "submitted before"},
  };
  for (const Row& r : rows) {
    const ReplayRead own = parseReplay(r.replay);
    const std::int64_t claimed = r.claimedScore >= 0 ? r.claimedScore : own.replay.score;
    const std::int64_t endFrame = own ? static_cast<std::int64_t>(own.replay.endFrame) : read.replay.endFrame;
    const auto answer = c.submitRun(*r.signer, player, "City", claimed, endFrame, r.replay);
    ASSERT_EQ(answer.status, r.status) << r.what << ": " << answer.text;
    if (r.status != 202) {
      EXPECT_NE(answer.body.value("error", "").find(r.reason), std::string::npos)
          << r.what << ": " << answer.text;
      continue;
    }
    const auto status = c.waitForRun(answer.body["run"], kVerifyWait);
    if (*r.reason == '\0') {
      EXPECT_EQ(status.body.value("status", ""), "verified") << r.what << ": " << status.text;
      continue;
    }
    EXPECT_EQ(status.body.value("status", ""), "refused") << r.what << ": " << status.text;
    EXPECT_NE(status.body.value("reason", "").find(r.reason), std::string::npos)
        << r.what << ": " << status.text;
  }
  // Only the real run reached the board.
  const auto top = c.board("City", 10);
  ASSERT_EQ(top.body["entries"].size(), 1u) << top.text;
  EXPECT_EQ(top.body["entries"][0]["score"], read.replay.score);
}

// A flood is answered 429 with the seconds to wait: a player's submissions past their limit, an
// address's changing requests past its bucket.
TEST_F(OnlineLeaderboard, FloodsAreAnsweredWithRetryAfter) {
  Client& c = startServer({"--runs-per-player", "2", "--address-burst", "6", "--address-per-minute", "1"});
  const KeyPair keys = KeyPair::generate();
  const std::int64_t player = registered(keys, "Flood");
  // Runs of sessions with other seeds, so that none is a duplicate.
  std::vector<std::string> replays;
  for (int seed = 3; seed < 6; ++seed)
    replays.push_back(
        recordRun(dir, "run" + std::to_string(seed), "30 click startButton\n", {}, false, seed));
  for (int i = 0; i < 2; ++i) submitted(keys, player, replays[static_cast<std::size_t>(i)]);
  const auto third = c.submitReplay(keys, player, replays[2]);
  EXPECT_EQ(third.status, 429) << third.text;
  EXPECT_GT(third.retryAfter, 0);
  EXPECT_NE(third.body.value("error", "").find("this player has submitted 2 runs"), std::string::npos)
      << third.text;
  // Four requests so far; the bucket holds six.
  for (int i = 0; i < 2; ++i) registered(KeyPair::generate(), "Another " + std::to_string(i));
  const auto seventh = c.registerPlayer(KeyPair::generate(), "One too many");
  EXPECT_EQ(seventh.status, 429) << seventh.text;
  EXPECT_GT(seventh.retryAfter, 0);
  EXPECT_NE(seventh.body.value("error", "").find("this address"), std::string::npos) << seventh.text;
  // Reading is never limited.
  EXPECT_EQ(c.board("City", 5).status, 200);
}

// A worker that dies holding a job loses nothing: once its lease runs out another takes the job
// and finishes it; killing a real worker at work leaves every run to be verified by the next.
TEST_F(OnlineLeaderboard, AWorkerThatDiesMidJobLosesNoRun) {
  Client& c = startServer();
  const KeyPair keys = KeyPair::generate();
  const std::int64_t player = registered(keys, "Patient");
  const std::string replay = recordRun(dir, "run", "30 click startButton\n");
  const std::int64_t first = submitted(keys, player, replay);
  {
    // A worker takes the job for a second, and dies with it.
    pqxx::connection dying(db);
    const auto job = server::claimJob(dying, "dying", 1.0);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->run, first);
  }
  auto worker = startWorker("worker");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(c.run(first).body.value("status", ""), "pending") << "the lease still holds";
  const auto done = c.waitForRun(first, kVerifyWait);
  EXPECT_EQ(done.body.value("status", ""), "verified") << done.text << worker->log();

  // Several runs, a real worker killed as it works on them, and another to finish.
  worker->stop(SIGKILL);
  auto killed = startWorker("killed", {"--lease", "1"});
  std::vector<std::int64_t> runs;
  for (int seed = 4; seed < 8; ++seed)
    runs.push_back(
        submitted(keys, player,
                  recordRun(dir, "run" + std::to_string(seed), "30 click startButton\n", {}, false, seed)));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(killed->stop(SIGKILL), -1);
  auto next = startWorker("next", {"--lease", "1"});
  for (const auto run : runs) {
    const auto status = c.waitForRun(run, kVerifyWait);
    EXPECT_EQ(status.body.value("status", ""), "verified") << status.text << next->log();
  }
  pqxx::connection check(db);
  pqxx::read_transaction w(check);
  EXPECT_EQ(w.exec("SELECT count(*) FROM jobs")[0][0].as<int>(), 0);
}

// PostgreSQL stopped under the server and its workers while players submit, and started again:
// fast (sessions ended, a checkpoint) and immediate (as a crash, recovered from the WAL). Every
// submission answered 202 is stored and ends verified or refused with a reason; one made while
// the store is down is answered 503 with a wait, and is not stored; the programs are not
// restarted, and each logs the outage once.
TEST_F(OnlineLeaderboard, ARestartOfTheStoreLosesNoAcceptedRun) {
  {
    // As a deployment commits: an acknowledged commit survives a crash of PostgreSQL.
    pqxx::connection c(db);
    pqxx::nontransaction w(c);
    w.exec("ALTER DATABASE " + w.quote_name(c.dbname()) + " SET synchronous_commit = on");
  }
  Client& c = startServer({"--threads", "8", "--address-burst", "100000"});
  auto first = startWorker("worker1");
  auto second = startWorker("worker2");
  const std::vector<std::string> modes = {"fast", "immediate"};
  constexpr int kPlayers = 3, kRunsEach = 5;
  struct Player {
    KeyPair keys = KeyPair::generate();
    std::int64_t id = 0;
  };
  std::vector<Player> players(kPlayers);
  for (int i = 0; i < kPlayers; ++i)
    players[i].id = registered(players[i].keys, "Steady " + std::to_string(i));
  int seed = 10;
  const auto record = [&] {
    ++seed;
    return recordRun(dir, "run" + std::to_string(seed), "30 click startButton\n", {}, false, seed);
  };

  std::vector<std::int64_t> stored;  // runs answered 202, or 409 after an answer that was lost
  for (const std::string& mode : modes) {
    SCOPED_TRACE("pg_ctl stop -m " + mode);
    std::vector<std::vector<std::string>> replays(kPlayers);
    for (auto& list : replays)
      for (int i = 0; i < kRunsEach; ++i) list.push_back(record());
    const std::string whileDown = record();
    std::atomic<int> accepted{0};
    std::vector<std::vector<std::int64_t>> runs(kPlayers);
    std::vector<std::vector<int>> refusals(kPlayers);  // statuses other than 202 and 409
    std::vector<std::thread> submitters;
    for (int p = 0; p < kPlayers; ++p)
      submitters.emplace_back([&, p] {
        Client own(http->url());
        for (const std::string& replay : replays[p]) {
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
          for (;;) {
            const auto r = own.submitReplay(players[p].keys, players[p].id, replay);
            if (r.status == 202 || r.status == 409) {
              runs[p].push_back(r.body.value("run", std::int64_t{0}));
              if (r.status == 202) ++accepted;
              break;
            }
            refusals[p].push_back(r.status);
            if (std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
      });
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (accepted < kPlayers && std::chrono::steady_clock::now() < patience)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(PgCluster::shared().stop(mode));
    const auto down = c.submitReplay(players[0].keys, players[0].id, whileDown);
    EXPECT_EQ(down.status, 503) << down.text;
    EXPECT_GT(down.retryAfter, 0) << down.text;
    EXPECT_EQ(c.health().status, 204);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(PgCluster::shared().start());
    for (auto& t : submitters) t.join();

    for (int p = 0; p < kPlayers; ++p) {
      EXPECT_EQ(runs[p].size(), replays[p].size()) << "a submission was never taken";
      for (const int status : refusals[p]) EXPECT_TRUE(status == 503 || status == 0) << status;
      stored.insert(stored.end(), runs[p].begin(), runs[p].end());
    }
    EXPECT_EQ(c.submitReplay(players[0].keys, players[0].id, whileDown).status, 202)
        << "the submission answered 503 was stored";
  }

  EXPECT_FALSE(std::count(stored.begin(), stored.end(), 0));
  for (const std::int64_t run : stored) {
    const auto status = c.waitForRun(run, kVerifyWait);
    const std::string s = status.body.value("status", "");
    EXPECT_TRUE(s == "verified" || (s == "refused" && !status.body.value("reason", "").empty()))
        << status.text << first->log() << second->log();
  }
  for (const auto* worker : {first.get(), second.get()}) {
    int raw = 0;
    EXPECT_EQ(::waitpid(worker->pid(), &raw, WNOHANG), 0) << "the worker ended\n" << worker->log();
  }
  // One line for each outage and one for each recovery, however long the store was away.
  const auto count = [](const std::string& log, const std::string& line) {
    std::size_t n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  for (const auto* program : {http.get(), first.get(), second.get()}) {
    EXPECT_EQ(count(program->log(), "the store is unreachable"), modes.size()) << program->log();
    EXPECT_EQ(count(program->log(), "the store is reachable again"), modes.size()) << program->log();
  }
}

// A signed request deletes a player with their runs and places; the others move up.
TEST_F(OnlineLeaderboard, APlayerDeletesTheirAccount) {
  Client& c = startServer();
  auto worker = startWorker("worker");
  const KeyPair leaving = KeyPair::generate(), staying = KeyPair::generate();
  const std::int64_t gone = registered(leaving, "Leaving");
  const std::int64_t kept = registered(staying, "Staying");
  const std::string high =
      recordRun(dir, "high", "1800 keyboard F2 down\n1801 keyboard F2 up\n", {"--autopilot"});
  const std::string low = recordRun(dir, "low", "30 click startButton\n");
  ASSERT_GT(parseReplay(high).replay.score, parseReplay(low).replay.score);
  const std::int64_t run = submitted(leaving, gone, high);
  const std::int64_t other = submitted(staying, kept, low);
  ASSERT_EQ(c.waitForRun(run, kVerifyWait).body.value("status", ""), "verified");
  ASSERT_EQ(c.waitForRun(other, kVerifyWait).body.value("status", ""), "verified");
  EXPECT_EQ(c.around("City", kept).body["entries"][1]["rank"], 2);

  EXPECT_EQ(c.deletePlayer(staying, gone).status, 401) << "another player's key";
  EXPECT_EQ(c.deletePlayer(leaving, gone).status, 204);
  EXPECT_EQ(c.deletePlayer(leaving, gone).status, 404);
  EXPECT_EQ(c.run(run).status, 404);
  EXPECT_EQ(c.replay(run).status, 404);
  const auto top = c.board("City", 10);
  ASSERT_EQ(top.body["entries"].size(), 1u) << top.text;
  EXPECT_EQ(top.body["entries"][0]["player"], kept);
  EXPECT_EQ(top.body["entries"][0]["rank"], 1);
  EXPECT_EQ(c.around("City", kept).body["entries"][0]["rank"], 1);
}

// The schema: applied once, in order, its version recorded; a database from a newer server is
// refused rather than written to.
TEST_F(OnlineLeaderboard, MigrationsApplyOnceAndRecordTheVersion) {
  pqxx::connection c(db);
  const auto& all = server::bundledMigrations();
  ASSERT_FALSE(all.empty());
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].version, all[i].version);
  EXPECT_EQ(server::migrate(c, all, {}), all.back().version);
  EXPECT_EQ(server::migrate(c, all, {}), all.back().version);
  {
    pqxx::work w(c);
    EXPECT_EQ(w.exec("SELECT count(*) FROM schema_version")[0][0].as<std::size_t>(), all.size());
    w.exec_params("INSERT INTO schema_version (version, name) VALUES ($1, 'later')", all.back().version + 1);
    w.commit();
  }
  EXPECT_THROW(server::migrate(c, all, {}), std::runtime_error);
}

}  // namespace
}  // namespace brak::test
