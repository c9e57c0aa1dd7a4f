// The leaderboard server on loopback, measured side by side: board reads per second with their
// p50 and p99 at 64 clients (as fast as they go, and paced at 2,000 a second), submissions per
// second, and verified runs per CPU-second for a three-minute run (the sandboxed child included)
// against that run's real time. Not part of CI.
//   bench_server_load --db CONNINFO [--players N] [--seconds S]
// CONNINFO reaches a PostgreSQL where a database may be made (scripts/server's cluster:
// "host=build/server-db/socket user=brakkalor dbname=postgres"); the bench makes its own database,
// starts its own brakkalor-server on a free port, and drops both at the end.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <pqxx/pqxx>

#include "app/game.h"
#include "backends/desktop/replay_file.h"
#include "server/client.h"
#include "server/sandbox.h"
#include "server/store.h"

namespace {
using Clock = std::chrono::steady_clock;

// CPU seconds, user and system, of this process and of its children. RUSAGE_CHILDREN counts a
// child only once it has ended and been waited for, so a difference between two calls covers the
// children reaped in between.
double cpuSeconds() {
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  const auto s = [](const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  return s(self) + s(children);
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The latencies of the requests that succeeded, in milliseconds, and the wall time they were
// spread over. The rate printed is their count over that time, so a failed request lowers it and
// leaves the percentiles alone.
struct Latencies {
  std::vector<double> ms;
  double seconds = 0;
  void print(const char* what) {
    // Percentiles are read by index, so the samples must be sorted first; load() leaves them
    // grouped by thread.
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
      // The index is rounded down: of 200 samples, p99 is index 0.99 * 199 = 197. With no samples
      // it is 0.
      return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * (ms.size() - 1))];
    };
    std::printf("%-44s %9.0f req/s   p50 %6.2f ms   p99 %6.2f ms   (%zu requests)\n", what,
                static_cast<double>(ms.size()) / seconds, at(0.5), at(0.99), ms.size());
  }
};

// `clients` threads, each on one keep-alive connection, for `seconds`; `perSecond` > 0 paces the
// whole load at that rate (each request's latency counted from when it was due).
template <typename Request>
Latencies load(const std::string& url, int clients, double seconds, double perSecond, Request request) {
  // Each thread appends to its own vector, so no lock is needed; they are merged after the join.
  std::vector<std::vector<double>> each(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  const auto until = start + std::chrono::duration<double>(seconds);
  for (int t = 0; t < clients; ++t)
    threads.emplace_back([&, t] {
      httplib::Client c(url);
      c.set_keep_alive(true);
      // Seeded by the thread's number, so every measure draws the same sequence of random values.
      std::mt19937_64 random(static_cast<std::uint64_t>(t));
      // The time between two requests of one thread. At 2,000 a second over 64 clients it is 32
      // ms, and the starts are staggered by 32 / 64 = 0.5 ms, which spreads the load evenly
      // instead of sending 64 requests at once.
      const double gap = perSecond > 0 ? clients / perSecond : 0;
      auto due = start + std::chrono::duration<double>(gap * t / clients);
      for (;;) {
        if (gap > 0) {
          std::this_thread::sleep_until(due);
        } else {
          due = Clock::now();
        }
        if (due >= until) break;
        const bool ok = request(c, random);
        if (ok)
          each[static_cast<std::size_t>(t)].push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - due).count());
        // The next due time follows from the last one, not from the present. A thread that falls
        // behind sends at once until it has caught up, and its waiting shows in the latencies
        // instead of quietly lowering the rate.
        if (gap > 0) due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(gap));
      }
    });
  for (auto& t : threads) t.join();
  Latencies l;
  // Taken after the join, since a request begun just before `until` may end after it and is still
  // counted.
  l.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& e : each) l.ms.insert(l.ms.end(), e.begin(), e.end());
  return l;
}
}  // namespace

int main(int argc, char** argv) {
  std::string conninfo;
  int players = 100000;
  double seconds = 10;
  // Options are read in pairs of name and value; an unknown name is skipped together with its
  // value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--db")
      conninfo = argv[i + 1];
    else if (a == "--players")
      players = std::atoi(argv[i + 1]);
    else if (a == "--seconds")
      seconds = std::atof(argv[i + 1]);
  }
  if (conninfo.empty()) {
    std::fprintf(stderr, "usage: bench_server_load --db CONNINFO [--players N] [--seconds S]\n");
    return 2;
  }
  // The process id keeps the names of concurrent runs apart; the temporary directory takes the
  // same name.
  const std::string dbName = "bench_" + std::to_string(getpid());
  {
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence the nontransaction.
    pqxx::connection c(conninfo);
    pqxx::nontransaction w(c);
    w.exec("CREATE DATABASE " + w.quote_name(dbName));
  }
  // When a keyword is given twice in a connection string, libpq takes the last, so this dbname
  // overrides the one in CONNINFO. It needs the keyword=value form.
  const std::string db = conninfo + " dbname=" + dbName;
  const auto tmp = std::filesystem::temp_directory_path() / dbName;
  std::filesystem::create_directories(tmp);

  // A three-minute run by the autopilot (10,800 frames), then its crash.
  std::ofstream(tmp / "input.txt") << "10800 keyboard F2 down\n10801 keyboard F2 up\n";
  const std::string game = (std::filesystem::path(BRAKKALOR_BINARY)).string();
  const std::string record = game + " --headless --save " + (tmp / "save.db").string() +
                             " --scene City --autopilot --frames 14000 --input " +
                             (tmp / "input.txt").string() + " >/dev/null 2>&1";
  if (std::system(record.c_str()) != 0) return 1;
  const std::string replay = readFile(tmp / "replays" / "run-000001.jsonl");
  const brak::ReplayRead read = brak::parseReplay(replay);
  if (!read) {
    std::fprintf(stderr, "no replay: %s\n", read.error.c_str());
    return 1;
  }
  // Frames count from 0 at 60 a second, so an end frame of 10799 makes 180 s.
  const double runSeconds = static_cast<double>(read.replay.endFrame + 1) / 60.0;

  // Verification in the sandboxed child, one core: as a worker verifies (its children forked from
  // the game data it prepared once), and with each child reading the data itself.
  {
    const std::string data = brak::resolveDataDir("").string();
    // The claim repeats what the replay itself says, and measure() stops at the first run that is
    // not verified.
    const brak::server::Claim claim{read.replay.level, read.replay.score,
                                    static_cast<std::int64_t>(read.replay.endFrame), replay};
    const brak::server::Verifier verifier(data);
    if (!verifier.error().empty()) {
      std::fprintf(stderr, "the game data: %s\n", verifier.error().c_str());
      return 1;
    }
    // Averages CPU and wall time over kRuns verifications. For example, 50 ms of CPU for a run of
    // 180 s gives 20 runs per CPU-second and 3600 times real time.
    const auto measure = [&](const char* what, const auto& verify) {
      verify();  // warm the page cache
      constexpr int kRuns = 40;
      const double cpu0 = cpuSeconds();
      const auto wall0 = Clock::now();
      std::string isolation;
      for (int i = 0; i < kRuns; ++i) {
        const auto v = verify();
        if (!v.verified) {
          std::fprintf(stderr, "not verified: %s\n", v.reason.c_str());
          return false;
        }
        isolation = v.isolation;
      }
      const double cpu = (cpuSeconds() - cpu0) / kRuns;
      const double wall = std::chrono::duration<double>(Clock::now() - wall0).count() / kRuns;
      std::printf(
          "%-44s %9.1f runs/CPU-s   %6.0fx real time per core   (%.1f ms CPU, %.1f ms wall; run %.0f s; "
          "%s)\n",
          what, 1 / cpu, runSeconds / cpu, cpu * 1e3, wall * 1e3, runSeconds, isolation.c_str());
      return true;
    };
    if (!measure("verification of a 3-minute run", [&] { return verifier.verify(claim, {}); }) ||
        !measure("the same, each child reading the data",
                 [&] { return brak::server::verifyInSandbox(claim, data, {}); }))
      return 1;
  }

  // The board: `players` players on City with spread scores, made in the store directly.
  {
    // Filled without the server, so the tables derived from the runs are filled here too, in
    // order: players, runs, bests, score counts. Each player has a single run, which is therefore
    // the best one.
    pqxx::connection c(db);
    brak::server::migrate(c, brak::server::bundledMigrations(), {});
    pqxx::work w(c);
    w.exec_params(
        "INSERT INTO players (public_key, name) SELECT sha256(int8send(g)), 'Player ' || g FROM "
        "generate_series(1, $1) g",
        players);
    // The runs take 1 to `players` as player ids, relying on a fresh table numbering its rows from
    // 1. As 7919 and 5000 share no factor, any 5000 consecutive players get 5000 different scores:
    // 100,000 players make 20 on each score.
    w.exec_params(
        "INSERT INTO runs (player_id, level, claimed_score, claimed_end_frame, replay, replay_sha256, "
        "signature, status, "
        "score) SELECT g, 'City', (g * 7919) % 5000, 1000, 'x', sha256(int8send(-g)), "
        "decode(repeat('00', 64), 'hex'), 'verified', (g * 7919) % 5000 FROM generate_series(1, $1) g",
        players);
    w.exec(
        "INSERT INTO bests (level, player_id, score, run_id) SELECT level, player_id, score, id FROM runs");
    w.exec("INSERT INTO score_counts SELECT level, score, count(*) FROM bests GROUP BY level, score");
    w.commit();
    // VACUUM cannot run in a transaction block, so it comes after the commit; ANALYZE gives the
    // planner statistics on the rows just loaded.
    pqxx::nontransaction(c).exec("VACUUM ANALYZE");
  }

  const std::string out = (tmp / "server.out").string();
  // Output still buffered at the fork would be copied into the child and written twice.
  std::fflush(nullptr);
  const pid_t server = fork();
  if (server == 0) {
    // The parent learns the server's address from the first line of this file.
    freopen(out.c_str(), "w", stdout);
    freopen("/dev/null", "w", stderr);
    const std::string bin = BRAKKALOR_SERVER_BINARY;
    execl(bin.c_str(), bin.c_str(), "--db", db.c_str(), "--port", "0", "--threads", "64", "--runs-per-player",
          "1000000", "--address-burst", "1e9", "--address-per-minute", "1e9", static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit leaves the parent's exit handlers and buffers alone.
    _exit(127);
  }
  std::string url;
  for (int i = 0; i < 500 && url.empty(); ++i) {
    std::ifstream in(out);
    // A line read up to the end of the file without its newline sets eofbit, so a half-written
    // address is thrown away and read again. The wait is at most 500 * 10 ms, about 5 s.
    if (!std::getline(in, url) || !in.good())
      url.clear(), std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("server %s, %d players on City, %d clients, %.0f s a measure\n", url.c_str(), players, 64,
              seconds);

  const auto top = [](httplib::Client& c, std::mt19937_64&) {
    const auto r = c.Get("/v1/leaderboards/City?limit=10");
    return r && r->status == 200;
  };
  // Ids are drawn from 1 to `players`, the ones inserted above; `players` is the modulus and must
  // be at least 1.
  const auto near = [players](httplib::Client& c, std::mt19937_64& random) {
    const auto id = 1 + static_cast<int>(random() % static_cast<std::uint64_t>(players));
    const auto r = c.Get(("/v1/leaderboards/City/around/" + std::to_string(id)).c_str());
    return r && r->status == 200;
  };
  load(url, 64, 1, 0, top);  // connections and caches warm
  load(url, 64, seconds, 0, top).print("reads, top 10, as fast as they go");
  load(url, 64, seconds, 2000, top).print("reads, top 10, paced at 2,000/s");
  load(url, 64, seconds, 0, near).print("reads, around a player, as fast as they go");
  load(url, 64, seconds, 2000, near).print("reads, around a player, paced at 2,000/s");

  // Submissions: signed runs, each replay made distinct in its header's seed.
  {
    brak::server::Client client(url);
    // One player per client: a player's submissions are taken one at a time.
    std::vector<brak::server::KeyPair> keyring;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 64; ++i) {
      keyring.push_back(brak::server::KeyPair::generate());
      ids.push_back(client.registerPlayer(keyring.back(), "Bench " + std::to_string(i))
                        .body.value("player", std::int64_t{0}));
    }
    std::atomic<std::uint64_t> next{1000};
    std::atomic<int> clientsSeen{0};
    const auto submit = [&](httplib::Client& c, std::mt19937_64& random) {
      // load() starts new threads, and each takes the next number on its first request, so the 64
      // threads get 64 different players.
      thread_local const int mine = clientsSeen++;
      (void)random;
      const auto& keys = keyring[static_cast<std::size_t>(mine % 64)];
      const auto player = ids[static_cast<std::size_t>(mine % 64)];
      std::string r = replay;
      const auto at = r.find("\"seed\":");
      // The digits go right after the 7 characters of the key, in front of the seed's own: a seed
      // of 5 becomes 10005, then 10015. The signature covers the replay, so it is made after this.
      r.insert(at + 7, std::to_string(next++));
      const auto s = brak::server::sign(
          keys.secretKey, brak::server::runMessage(player, read.replay.level, read.replay.score,
                                                   static_cast<std::int64_t>(read.replay.endFrame), r));
      const nlohmann::json body{{"player", player},
                                {"level", read.replay.level},
                                {"score", read.replay.score},
                                {"endFrame", read.replay.endFrame},
                                {"replay", brak::server::toBase64(r)},
                                {"signature", brak::server::toBase64(s)}};
      const auto res = c.Post("/v1/runs", body.dump(), "application/json");
      // 202 means accepted, not finished: the latency covers signing, encoding and the server's
      // taking of the run, without waiting for a verdict.
      return res && res->status == 202;
    };
    load(url, 64, seconds, 0, submit).print("submissions (signed, 15 KiB replays)");
  }

  kill(server, SIGTERM);
  // The server must be gone before the drop, as PostgreSQL will not drop a database that still has
  // connections. For the same reason the drop goes through the original CONNINFO.
  waitpid(server, nullptr, 0);
  {
    pqxx::connection c(conninfo);
    pqxx::nontransaction w(c);
    w.exec("DROP DATABASE " + w.quote_name(dbName));
  }
  std::filesystem::remove_all(tmp);
  return 0;
}
