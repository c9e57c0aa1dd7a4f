// A verifier worker: takes queued runs from PostgreSQL, replays each in a sandboxed child and
// publishes the outcome. Run as many as wanted, on as many machines: the queue hands each job to
// one worker at a time, for a lease; a worker that dies mid-job loses nothing, since the lease
// runs out and another worker takes the job.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "server/sandbox.h"

namespace brak::server {

struct WorkerConfig {
  std::string conninfo;
  std::string dataDir;
  double leaseSeconds = 60;  // ample for a replay at the CPU cap, and the publishing after it
  SandboxLimits limits;
  // A job taken this many times without an outcome (its workers died on it) is refused.
  int maxAttempts = 3;
  std::function<void(const std::string&)> log;
};

// Works until `stop` is set; returns the process exit status (0, or 1 when the store cannot be
// reached at the start).
int runWorker(const WorkerConfig& config, const std::atomic<bool>& stop);

}  // namespace brak::server
