/*
 * Keeps players, runs, the verification queue and the boards in PostgreSQL, with each operation in
 * a transaction of its own. An accepted run is stored together with a job, a worker leases that
 * job with claimJob, and finishJob records the outcome and updates the player's best. Leaving a
 * function before commit rolls its writes back, which the early returns rely on. Submitting,
 * finishing and deleting all lock the player's row first, so they take turns for one player and
 * cannot deadlock over it. Beside the bests, score_counts holds how many players stand at each
 * score, and every change to a best must keep the two in step.
 */
#include "server/store.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace brak::server {

namespace {
// Marks the bytes as bytea. As a text parameter, a replay or key with zero bytes or invalid UTF-8
// would be cut short or refused.
pqxx::binarystring binary(const void* data, std::size_t size) { return pqxx::binarystring(data, size); }
pqxx::binarystring binary(const std::string& bytes) { return binary(bytes.data(), bytes.size()); }

std::string bytesOf(const pqxx::field& f) {
  const pqxx::binarystring b(f);
  return b.str();
}

// Any key for the migrations' advisory lock, the same in every program that migrates.
constexpr std::int64_t kMigrationLock = 0x6272616b6b616cLL;
}  // namespace

// ---- migrations ----------------------------------------------------------------------------------

int migrate(pqxx::connection& c, const std::vector<Migration>& migrations,
            const std::function<void(const std::string&)>& log) {
  pqxx::work w(c);
  // Taken before the table is even created, so a second program starting now waits here and then
  // reads the version the first one reached. The lock goes with the transaction, on commit and on
  // failure alike.
  w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
  w.exec(
      "CREATE TABLE IF NOT EXISTS schema_version (version integer PRIMARY KEY, name text NOT NULL, "
      "applied_at timestamptz NOT NULL DEFAULT now())");
  int at = w.exec("SELECT COALESCE(max(version), 0) FROM schema_version")[0][0].as<int>();
  // The last entry is taken as the newest, so the list must be in ascending order. The loop below
  // needs that too: with 1, 3, 2 it would pass over 2, because the version already stands at 3.
  const int known = migrations.empty() ? 0 : migrations.back().version;
  if (at > known)
    throw std::runtime_error("the database is at schema version " + std::to_string(at) +
                             ", past this program's " + std::to_string(known) + ": run a newer server");
  // A database at version 2 with a list of 1 to 4 runs 3 and 4 and returns 4. All of them share
  // one transaction, so a failure in 4 undoes 3 as well, and a migration cannot hold a statement
  // that PostgreSQL refuses inside a transaction block, such as CREATE INDEX CONCURRENTLY.
  for (const Migration& m : migrations) {
    if (m.version <= at) continue;
    w.exec(m.sql);
    w.exec_params("INSERT INTO schema_version (version, name) VALUES ($1, $2)", m.version, m.name);
    if (log) log("schema: applied " + m.name);
    at = m.version;
  }
  w.commit();
  return at;
}

// ---- connections ---------------------------------------------------------------------------------

Pool::Pool(std::string conninfo, int size) : conninfo_(std::move(conninfo)), size_(std::max(1, size)) {}

// Hands out an idle connection if there is one, else opens a new one while fewer than size_ exist,
// else waits without a time limit. outstanding_ counts idle and leased connections together.
Pool::Lease Pool::take() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return !idle_.empty() || outstanding_ < size_; });
  if (!idle_.empty()) {
    auto c = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(c));
  }
  // The place is reserved before the mutex is released, because connecting is slow and other
  // threads should not wait for it. Without the early count, two threads could both see room for
  // one more and exceed size_.
  ++outstanding_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<pqxx::connection>(conninfo_));
  } catch (...) {
    // A failed connection gives its reserved place back and wakes one waiter, which may try in its
    // turn; otherwise the pool would shrink by one with each failure.
    lock.lock();
    --outstanding_;
    freed_.notify_one();
    throw;
  }
}

void Pool::dropIdle() {
  // Declared outside the locked block, so the connections are closed after the mutex is released.
  std::vector<std::unique_ptr<pqxx::connection>> gone;
  {
    std::lock_guard lock(mutex_);
    // With 5 outstanding and 3 idle, 2 remain counted, namely the leased ones, which their leases
    // settle later. Several places open at once, so all waiters are woken.
    outstanding_ -= static_cast<int>(idle_.size());
    gone.swap(idle_);
    freed_.notify_all();
  }
}

// An open connection goes back to the idle list, while a discarded or closed one only gives up its
// place, which lets take open a fresh one. Either way one waiter can go on. The lease points at
// its pool, so the pool must outlive it.
Pool::Lease::~Lease() {
  if (!pool_) return;
  std::lock_guard lock(pool_->mutex_);
  if (c_ && c_->is_open())
    pool_->idle_.push_back(std::move(c_));
  else
    --pool_->outstanding_;
  pool_->freed_.notify_one();
}

// ---- players -------------------------------------------------------------------------------------

Registered registerPlayer(pqxx::connection& c, const PublicKey& key, const std::string& name) {
  pqxx::work w(c);
  // The update on conflict also makes RETURNING yield the row of a known key. In PostgreSQL a
  // freshly inserted row has xmax 0, while one that went through the conflict path carries the id
  // of the transaction that locked it, and that tells created from renamed.
  const auto r = w.exec_params(
      "INSERT INTO players (public_key, name) VALUES ($1, $2) "
      "ON CONFLICT (public_key) DO UPDATE SET name = EXCLUDED.name RETURNING id, (xmax = 0) AS created",
      binary(key.data(), key.size()), name);
  w.commit();
  return {r[0][0].as<std::int64_t>(), r[0][1].as<bool>()};
}

std::optional<PublicKey> playerKey(pqxx::connection& c, std::int64_t player) {
  pqxx::read_transaction w(c);
  const auto r = w.exec_params("SELECT public_key FROM players WHERE id = $1", player);
  if (r.empty()) return std::nullopt;
  const std::string bytes = bytesOf(r[0][0]);
  PublicKey key{};
  // The key is a fixed-size array, so a stored value of another length is treated as no key
  // instead of being copied past its end.
  if (bytes.size() != key.size()) return std::nullopt;
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

bool deletePlayer(pqxx::connection& c, std::int64_t player) {
  pqxx::work w(c);
  // The player's row first: a worker publishing for them waits, then finds the run gone.
  if (w.exec_params("SELECT 1 FROM players WHERE id = $1 FOR UPDATE", player).empty()) return false;
  // Must run before the delete, since it finds the scores to count down through the player's rows
  // in bests. A count that falls to 0 may stay: it adds nothing to a rank.
  w.exec_params(
      "UPDATE score_counts c SET players = c.players - 1 FROM bests b "
      "WHERE b.player_id = $1 AND c.level = b.level AND c.score = b.score",
      player);
  w.exec_params("DELETE FROM players WHERE id = $1", player);
  w.commit();
  return true;
}

// ---- runs ----------------------------------------------------------------------------------------

Submitted submitRun(pqxx::connection& c, const RunRequest& run, const std::string& sha256,
                    const Limits& limits) {
  pqxx::work w(c);
  // One submission of a player at a time, so that the count below cannot be raced past.
  if (w.exec_params("SELECT 1 FROM players WHERE id = $1 FOR UPDATE", run.player).empty())
    return {Submitted::Kind::NoPlayer, 0, 0};
  // Looks at no more than the newest runsPerPlayer submissions in the window, so the oldest of
  // them is the one whose expiry frees a place. With 30 runs in 3600 seconds and the oldest 3000
  // seconds old, the wait is 600 seconds.
  const auto recent = w.exec_params(
      "SELECT count(*), COALESCE(ceil(extract(epoch FROM min(submitted_at) + make_interval(secs => $2) - "
      "now())), 0) "
      "FROM (SELECT submitted_at FROM runs WHERE player_id = $1 AND submitted_at > now() - "
      "make_interval(secs => $2) "
      "ORDER BY submitted_at DESC LIMIT $3) AS recent",
      run.player, limits.windowSeconds, limits.runsPerPlayer);
  if (recent[0][0].as<int>() >= limits.runsPerPlayer)
    return {Submitted::Kind::RateLimited, 0, std::max(1, recent[0][1].as<int>())};
  // The digest alone decides what a duplicate is, so a replay already sent in by another player
  // counts as one too. A conflict inserts nothing and returns no row.
  const auto inserted = w.exec_params(
      "INSERT INTO runs (player_id, level, claimed_score, claimed_end_frame, replay, replay_sha256, "
      "signature) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (replay_sha256) DO NOTHING RETURNING id",
      run.player, run.level, run.score, run.endFrame, binary(run.replay), binary(sha256),
      binary(run.signature.data(), run.signature.size()));
  if (inserted.empty()) {
    // Run id 0 means the earlier run could not be found any more. A duplicate adds no row and so
    // does not count towards the rate limit.
    const auto earlier = w.exec_params("SELECT id FROM runs WHERE replay_sha256 = $1", binary(sha256));
    return {Submitted::Kind::Duplicate, earlier.empty() ? 0 : earlier[0][0].as<std::int64_t>(), 0};
  }
  const auto id = inserted[0][0].as<std::int64_t>();
  w.exec_params("INSERT INTO jobs (run_id) VALUES ($1)", id);
  // PostgreSQL delivers a notification only when its transaction commits, so a worker woken by it
  // can already see the run and its job.
  w.exec_params("SELECT pg_notify($1, $2)", std::string(kJobsChannel), std::to_string(id));
  w.commit();
  return {Submitted::Kind::Accepted, id, 0};
}

std::optional<RunStatus> runStatus(pqxx::connection& c, std::int64_t run) {
  pqxx::read_transaction w(c);
  const auto r = w.exec_params(
      "SELECT id, player_id, level, status, COALESCE(reason, ''), claimed_score, claimed_end_frame, score "
      "FROM runs WHERE id = $1",
      run);
  if (r.empty()) return std::nullopt;
  RunStatus s;
  s.id = r[0][0].as<std::int64_t>();
  s.player = r[0][1].as<std::int64_t>();
  s.level = r[0][2].as<std::string>();
  s.status = r[0][3].as<std::string>();
  s.reason = r[0][4].as<std::string>();
  s.claimedScore = r[0][5].as<std::int64_t>();
  s.claimedEndFrame = r[0][6].as<std::int64_t>();
  // The score stays empty unless the column is set, which finishJob does only for a verified run;
  // a score of 0 therefore differs from none.
  if (!r[0][7].is_null()) s.score = r[0][7].as<std::int64_t>();
  return s;
}

std::optional<std::string> runReplay(pqxx::connection& c, std::int64_t run) {
  pqxx::read_transaction w(c);
  const auto r = w.exec_params("SELECT replay FROM runs WHERE id = $1", run);
  if (r.empty()) return std::nullopt;
  return bytesOf(r[0][0]);
}

// ---- boards --------------------------------------------------------------------------------------

namespace {
// Reads columns by name, so each query that feeds it must select player_id, name, score and
// run_id. The rank is left at 0 for the caller to fill in.
BoardEntry entryOf(const pqxx::row& row) {
  BoardEntry e;
  e.player = row["player_id"].as<std::int64_t>();
  e.name = row["name"].as<std::string>();
  e.score = row["score"].as<std::int64_t>();
  e.run = row["run_id"].as<std::int64_t>();
  return e;
}

// The rank of each entry from the counts of the scores above it: one sum over the scores above
// the highest of `entries`, then the counts of the scores the entries span.
void rankFromCounts(pqxx::transaction_base& w, const std::string& level, std::vector<BoardEntry>& entries) {
  // The lowest and highest entries are dereferenced below, and an empty list has neither.
  if (entries.empty()) return;
  const auto [lo, hi] =
      std::minmax_element(entries.begin(), entries.end(),
                          [](const BoardEntry& a, const BoardEntry& b) { return a.score < b.score; });
  const auto above =
      w.exec_params("SELECT COALESCE(sum(players), 0) FROM score_counts WHERE level = $1 AND score > $2",
                    level, hi->score)[0][0]
          .as<std::int64_t>();
  const auto spanned = w.exec_params(
      "SELECT score, players FROM score_counts WHERE level = $1 AND score BETWEEN $2 AND $3 ORDER BY score "
      "DESC",
      level, lo->score, hi->score);
  // Each score ranks one past the players ahead of it, and then its own players join those ahead.
  // With 4 players above, 2 at 900 and 1 at 800, the ranks are 5 for 900 and 7 for 800.
  std::map<std::int64_t, std::int64_t> rankOf;
  std::int64_t ahead = above;
  for (const auto& row : spanned) {
    rankOf[row[0].as<std::int64_t>()] = ahead + 1;
    ahead += row[1].as<std::int64_t>();
  }
  for (auto& e : entries) e.rank = rankOf[e.score];
}
}  // namespace

std::vector<BoardEntry> board(pqxx::connection& c, const std::string& level, int limit) {
  pqxx::read_transaction w(c);
  const auto r = w.exec_params(
      "SELECT b.player_id, p.name, b.score, b.run_id FROM bests b JOIN players p ON p.id = b.player_id "
      "WHERE b.level = $1 ORDER BY b.board_key, b.seq LIMIT $2",
      level, limit);
  std::vector<BoardEntry> out;
  out.reserve(r.size());
  // Scores of 900, 900 and 800 get ranks 1, 1 and 3. This holds only while the query returns
  // higher scores first, with equal ones side by side.
  for (const auto& row : r) {
    BoardEntry e = entryOf(row);
    // From the top, a rank is the place of the first entry with that score.
    e.rank = !out.empty() && out.back().score == e.score ? out.back().rank
                                                         : static_cast<std::int64_t>(out.size()) + 1;
    out.push_back(std::move(e));
  }
  return out;
}

std::optional<std::vector<BoardEntry>> around(pqxx::connection& c, const std::string& level,
                                              std::int64_t player, int span) {
  pqxx::read_transaction w(c);
  const auto self = w.exec_params(
      "SELECT b.player_id, p.name, b.score, b.run_id, b.board_key, b.seq FROM bests b "
      "JOIN players p ON p.id = b.player_id WHERE b.level = $1 AND b.player_id = $2",
      level, player);
  if (self.empty()) return std::nullopt;
  // The player's own board_key and seq mark a place in the board's order, and the two queries
  // below read outwards from it, so no rows have to be counted or skipped to get there.
  const auto key = self[0]["board_key"].as<std::int64_t>();
  const auto seq = self[0]["seq"].as<std::int64_t>();
  const auto above = w.exec_params(
      "SELECT b.player_id, p.name, b.score, b.run_id FROM bests b JOIN players p ON p.id = b.player_id "
      "WHERE b.level = $1 AND (b.board_key, b.seq) < ($2, $3) ORDER BY b.board_key DESC, b.seq DESC LIMIT $4",
      level, key, seq, span);
  const auto below = w.exec_params(
      "SELECT b.player_id, p.name, b.score, b.run_id FROM bests b JOIN players p ON p.id = b.player_id "
      "WHERE b.level = $1 AND (b.board_key, b.seq) > ($2, $3) ORDER BY b.board_key, b.seq LIMIT $4",
      level, key, seq, span);
  std::vector<BoardEntry> out;
  // The entries above come nearest first, so that the limit keeps the closest ones; they are
  // reversed to run from the top down. With a span of 2 under A, B and C, the query gives C, B and
  // the list B, C.
  for (auto it = above.rbegin(); it != above.rend(); ++it) out.push_back(entryOf(*it));
  out.push_back(entryOf(self[0]));
  for (const auto& row : below) out.push_back(entryOf(row));
  // Places within this slice say nothing about places on the whole board, so the ranks come from
  // the counts.
  rankFromCounts(w, level, out);
  return out;
}

// ---- the queue -----------------------------------------------------------------------------------

std::optional<Job> claimJob(pqxx::connection& c, const std::string& worker, double leaseSeconds) {
  pqxx::work w(c);
  // The lease is nothing but a later available_at: if the worker dies, the job falls due again by
  // itself. SKIP LOCKED lets workers asking at the same moment take different jobs instead of
  // queueing for the same one. The raised attempts value becomes the token that finishJob checks.
  const auto taken = w.exec_params(
      "UPDATE jobs SET available_at = now() + make_interval(secs => $1), attempts = attempts + 1, worker = "
      "$2 "
      "WHERE run_id = (SELECT run_id FROM jobs WHERE available_at <= now() ORDER BY available_at, run_id "
      "LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING run_id, attempts",
      leaseSeconds, worker);
  if (taken.empty()) return std::nullopt;
  Job job;
  job.run = taken[0][0].as<std::int64_t>();
  job.attempts = taken[0][1].as<int>();
  const auto r = w.exec_params(
      "SELECT player_id, level, claimed_score, claimed_end_frame, replay FROM runs WHERE id = $1", job.run);
  // Committing here ends the row lock, so no transaction stays open while the replay is being
  // checked.
  w.commit();
  if (r.empty()) return std::nullopt;
  job.player = r[0][0].as<std::int64_t>();
  job.level = r[0][1].as<std::string>();
  job.claimedScore = r[0][2].as<std::int64_t>();
  job.claimedEndFrame = r[0][3].as<std::int64_t>();
  job.replay = bytesOf(r[0][4]);
  return job;
}

bool finishJob(pqxx::connection& c, const Job& job, bool verified, std::int64_t score,
               const std::string& reason) {
  pqxx::work w(c);
  // The player's row first, as a deletion takes it: the two never cross.
  if (w.exec_params("SELECT 1 FROM players WHERE id = $1 FOR UPDATE", job.player).empty()) return false;
  // The delete both tests the lease and ends the job. If a worker holding attempt 1 outlives its
  // lease and another takes the job as attempt 2, the first one's delete matches no row, and it
  // returns without writing anything.
  if (w.exec_params("DELETE FROM jobs WHERE run_id = $1 AND attempts = $2 RETURNING run_id", job.run,
                    job.attempts)
          .empty())
    return false;
  if (!verified) {
    w.exec_params("UPDATE runs SET status = 'refused', reason = $2, decided_at = now() WHERE id = $1",
                  job.run, reason);
    w.commit();
    return true;
  }
  w.exec_params(
      "UPDATE runs SET status = 'verified', score = $2, reason = NULL, decided_at = now() WHERE id = $1",
      job.run, score);
  // The old score decides between three cases: a first entry, an improvement, or a score no better
  // than the best. In the last case the run is still marked verified, but the board and the counts
  // stay as they are.
  const auto best = w.exec_params("SELECT score FROM bests WHERE level = $1 AND player_id = $2 FOR UPDATE",
                                  job.level, job.player);
  // Adds one player at the new score, creating the row when nobody has stood there before. It is
  // called once for each best that is inserted or raised.
  const auto countUp = [&] {
    w.exec_params(
        "INSERT INTO score_counts (level, score, players) VALUES ($1, $2, 1) "
        "ON CONFLICT (level, score) DO UPDATE SET players = score_counts.players + 1",
        job.level, score);
  };
  if (best.empty()) {
    w.exec_params("INSERT INTO bests (level, player_id, score, run_id) VALUES ($1, $2, $3, $4)", job.level,
                  job.player, score, job.run);
    countUp();
  } else if (const auto old = best[0][0].as<std::int64_t>(); score > old) {
    // An improved best draws a new seq, so its place among equal scores is decided by when it was
    // reached and not by the player's first entry.
    w.exec_params(
        "UPDATE bests SET score = $3, run_id = $4, seq = nextval('board_seq') WHERE level = $1 AND player_id "
        "= $2",
        job.level, job.player, score, job.run);
    // The player leaves the old score as they join the new one: going from 500 to 700 takes one
    // from 500 and adds one to 700. Without this step, ranks below 500 would count the player
    // twice.
    w.exec_params("UPDATE score_counts SET players = players - 1 WHERE level = $1 AND score = $2", job.level,
                  old);
    countUp();
  }
  w.commit();
  return true;
}

// Finished jobs need no filter, since finishJob deletes the row along with writing the outcome.
std::int64_t queueDepth(pqxx::connection& c) {
  pqxx::read_transaction w(c);
  return w.exec("SELECT count(*) FROM jobs")[0][0].as<std::int64_t>();
}

}  // namespace brak::server
