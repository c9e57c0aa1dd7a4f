#include "server/worker.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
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
        everConnected = true;
      }
      std::optional<Job> job = claimJob(*c, name, config.leaseSeconds);
      if (!job) {
        c->await_notification(0, 500'000);
        continue;
      }
      Verdict v;
      std::string took;
      if (job->attempts > config.maxAttempts) {
        v.reason = "the run was taken for checking " + std::to_string(job->attempts - 1) +
                   " times and never finished: it is not tried again";
      } else {
        const auto started = std::chrono::steady_clock::now();
        v = verifier.verify({job->level, job->claimedScore, job->claimedEndFrame, job->replay},
                            config.limits);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        took = " in " + std::to_string(ms.count()) + " ms" +
               (v.isolation.empty() ? "" : " (" + v.isolation + ")");
      }
      if (!finishJob(*c, *job, v.verified, v.score, v.reason))
        log("worker " + name + ": run " + std::to_string(job->run) +
            ": its lease was lost, the outcome is dropped");
      else if (v.verified)
        log("run " + std::to_string(job->run) + " verified" + took + ": " + job->level + " score " +
            std::to_string(v.score));
      else
        log("run " + std::to_string(job->run) + " refused" + took + ": " + v.reason);
    } catch (const pqxx::broken_connection& e) {
      if (!everConnected) {
        log("worker " + name + ": cannot reach the store: " + std::string(e.what()));
        return 1;
      }
      log("worker " + name + ": the store's connection broke; reconnecting");
      notice.reset();
      c.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    } catch (const std::exception& e) {
      if (!everConnected) {
        log("worker " + name + ": " + std::string(e.what()));
        return 1;
      }
      log("worker " + name + ": " + std::string(e.what()));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  notice.reset();
  log("worker " + name + ": stopped");
  return 0;
}

}  // namespace brak::server
