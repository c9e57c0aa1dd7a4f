#include "server/worker.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include <pqxx/pqxx>

#include "server/store.h"

namespace brak::server {

namespace {
// Wakes the worker as soon as a run is queued; the worker polls as well, for leases that ran out.
class JobsNotice final : public pqxx::notification_receiver {
 public:
  explicit JobsNotice(pqxx::connection_base& c) : pqxx::notification_receiver(c, kJobsChannel) {}
  void operator()(const std::string&, int) override {}
};

std::string workerName() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return std::string(host) + ":" + std::to_string(::getpid());
}
}  // namespace

int runWorker(const WorkerConfig& config, const std::atomic<bool>& stop) {
  const auto log = [&](const std::string& line) {
    if (config.log) config.log(line);
  };
  const std::string name = workerName();
  // The game's data, read and built before the first job: every child starts from it.
  const Verifier verifier(config.dataDir);
  if (!verifier.error().empty())
    log("worker " + name + ": the game's data could not be prepared (" + verifier.error() +
        "); each replay's child reads it itself");
  std::unique_ptr<pqxx::connection> c;
  std::unique_ptr<JobsNotice> notice;
  bool everConnected = false;
  // While the store is away: the wait before the next try, doubling from 0.1 s up to 5 s.
  bool away = false;
  std::chrono::milliseconds backoff{0};
  // A verdict reached while the store went away: published once it is back, while the job's
  // lease is still this worker's, rather than left for the lease to run out.
  struct Outcome {
    Job job;
    Verdict verdict;
    std::string took;
  };
  std::optional<Outcome> unpublished;
  const auto publish = [&](const Outcome& o) {
    const Job& job = o.job;
    const Verdict& v = o.verdict;
    if (!finishJob(*c, job, v.verified, v.score, v.reason))
      log("worker " + name + ": run " + std::to_string(job.run) +
          ": its lease was lost, the outcome is dropped");
    else if (v.verified)
      log("run " + std::to_string(job.run) + " verified" + o.took + ": " + job.level + " score " +
          std::to_string(v.score));
    else
      log("run " + std::to_string(job.run) + " refused" + o.took + ": " + v.reason);
  };
  while (!stop) {
    try {
      if (!c) {
        c = std::make_unique<pqxx::connection>(config.conninfo);
        migrate(*c, bundledMigrations(), log);
        notice = std::make_unique<JobsNotice>(*c);
        if (!everConnected) {
          char lease[32];
          std::snprintf(lease, sizeof lease, "%g", config.leaseSeconds);
          log("worker " + name + ": ready, lease " + lease + " s");
        }
        if (away) log("worker " + name + ": the store is reachable again");
        everConnected = true;
        away = false;
        backoff = std::chrono::milliseconds(0);
      }
      if (unpublished) {
        publish(*unpublished);
        unpublished.reset();
      }
      std::optional<Job> job = claimJob(*c, name, config.leaseSeconds);
      if (!job) {
        c->await_notification(0, 500'000);
        continue;
      }
      Outcome o{*job, {}, {}};
      if (job->attempts > config.maxAttempts) {
        o.verdict.reason = "the run was taken for checking " + std::to_string(job->attempts - 1) +
                           " times and never finished: it is not tried again";
      } else {
        const auto started = std::chrono::steady_clock::now();
        o.verdict = verifier.verify({job->level, job->claimedScore, job->claimedEndFrame, job->replay},
                                    config.limits);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        o.took = " in " + std::to_string(ms.count()) + " ms" +
                 (o.verdict.isolation.empty() ? "" : " (" + o.verdict.isolation + ")");
      }
      unpublished = std::move(o);
      publish(*unpublished);
      unpublished.reset();
    } catch (const std::exception& e) {
      const bool broken = dynamic_cast<const pqxx::broken_connection*>(&e) ||
                          dynamic_cast<const pqxx::in_doubt_error*>(&e) || !c || !c->is_open();
      if (!everConnected) {
        log("worker " + name + ": cannot reach the store: " + std::string(e.what()));
        return 1;
      }
      if (!broken) {
        // The store refused the outcome itself: the job waits out its lease and is tried again.
        unpublished.reset();
        log("worker " + name + ": " + std::string(e.what()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        continue;
      }
      if (!away) {
        std::string why = e.what();
        while (!why.empty() && (why.back() == '\n' || why.back() == '\t')) why.pop_back();
        std::replace(why.begin(), why.end(), '\n', ' ');
        log("worker " + name + ": the store is unreachable (" + why + "); reconnecting");
      }
      away = true;
      notice.reset();
      c.reset();
      backoff = std::clamp(backoff * 2, std::chrono::milliseconds(100), std::chrono::milliseconds(5000));
      // Slept in steps, so that a stop is not kept waiting.
      for (auto slept = std::chrono::milliseconds(0); slept < backoff && !stop;
           slept += std::chrono::milliseconds(50))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  notice.reset();
  log("worker " + name + ": stopped");
  return 0;
}

}  // namespace brak::server
