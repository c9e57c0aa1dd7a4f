// The leaderboard's store in PostgreSQL: schema migrations, players, runs and their replays, the
// verification queue and the boards. Every statement binds its values as parameters.
//
// Sections: migrations; connections; players; runs; boards; the queue.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "server/protocol.h"

namespace brak::server {

// ---- migrations ----------------------------------------------------------------------------------

// One file of src/server/migrations, compiled into the program: NNNN_what.sql, applied in the
// order of NNNN.
struct Migration {
  int version = 0;
  std::string name;
  std::string sql;
};
const std::vector<Migration>& bundledMigrations();

// Applies the migrations the database lacks, all in one transaction under an advisory lock (so
// that servers and workers starting together apply each once), and records each in
// schema_version. Returns the version the database is at. Throws when the database is at a
// version this program does not know (a newer program migrated it).
int migrate(pqxx::connection& c, const std::vector<Migration>& migrations,
            const std::function<void(const std::string&)>& log);

// ---- connections ---------------------------------------------------------------------------------

// A fixed number of connections shared by the HTTP threads: each request holds one at a time.
class Pool {
 public:
  Pool(std::string conninfo, int size);
  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<pqxx::connection> c) : pool_(&pool), c_(std::move(c)) {}
    Lease(Lease&& other) noexcept = default;
    ~Lease();
    pqxx::connection& operator*() { return *c_; }
    // The connection broke: it is not given back, and a fresh one replaces it.
    void discard() { c_.reset(); }

   private:
    Pool* pool_;
    std::unique_ptr<pqxx::connection> c_;
  };
  Lease take();
  // Closes the idle connections: after one broke they are to a server that is gone, and each
  // would fail its next request.
  void dropIdle();

 private:
  std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  int outstanding_ = 0;  // connections made and not discarded
  int size_;
};

// ---- players -------------------------------------------------------------------------------------

struct Registered {
  std::int64_t id = 0;
  bool created = false;  // false: the key was known and its name is replaced
};
Registered registerPlayer(pqxx::connection& c, const PublicKey& key, const std::string& name);
std::optional<PublicKey> playerKey(pqxx::connection& c, std::int64_t player);
// Deletes the player with every run of theirs and their places on the boards. False: no such player.
bool deletePlayer(pqxx::connection& c, std::int64_t player);

// ---- runs ----------------------------------------------------------------------------------------

struct Limits {
  int runsPerPlayer = 30;  // accepted submissions per player within the window
  int windowSeconds = 3600;
};
struct Submitted {
  enum class Kind { Accepted, Duplicate, RateLimited, NoPlayer } kind = Kind::Accepted;
  std::int64_t run = 0;  // the new run, or the earlier one with the same replay
  int retryAfter = 0;    // seconds, when rate limited
};
// Queues a run whose signature was checked; `sha256` is the replay's digest (raw bytes).
Submitted submitRun(pqxx::connection& c, const RunRequest& run, const std::string& sha256,
                    const Limits& limits);

struct RunStatus {
  std::int64_t id = 0, player = 0;
  std::string level, status, reason;
  std::int64_t claimedScore = 0, claimedEndFrame = 0;
  std::optional<std::int64_t> score;
};
std::optional<RunStatus> runStatus(pqxx::connection& c, std::int64_t run);
std::optional<std::string> runReplay(pqxx::connection& c, std::int64_t run);

// ---- boards --------------------------------------------------------------------------------------

struct BoardEntry {
  std::int64_t rank = 0;  // one plus the players with a higher score: equal scores share a rank
  std::int64_t player = 0;
  std::string name;
  std::int64_t score = 0;
  std::int64_t run = 0;
};
std::vector<BoardEntry> board(pqxx::connection& c, const std::string& level, int limit);
// The player's entry with up to `span` entries either side; none when the player has no
// verified score on the level.
std::optional<std::vector<BoardEntry>> around(pqxx::connection& c, const std::string& level,
                                              std::int64_t player, int span);

// ---- the queue -----------------------------------------------------------------------------------

struct Job {
  std::int64_t run = 0;
  int attempts = 0;  // the lease's token
  std::int64_t player = 0;
  std::string level;
  std::int64_t claimedScore = 0, claimedEndFrame = 0;
  std::string replay;
};
// Takes the oldest due job for `leaseSeconds`, or none.
std::optional<Job> claimJob(pqxx::connection& c, const std::string& worker, double leaseSeconds);
// Publishes a job's outcome: the score on the board when verified, else the reason. False when
// the lease was lost (another worker took the job, or the run is gone): nothing is written.
bool finishJob(pqxx::connection& c, const Job& job, bool verified, std::int64_t score,
               const std::string& reason);
// The channel the store notifies when a run is queued.
inline constexpr const char* kJobsChannel = "brakkalor_jobs";
// Jobs waiting (due or leased): what a deployment scales its workers by.
std::int64_t queueDepth(pqxx::connection& c);

}  // namespace brak::server
