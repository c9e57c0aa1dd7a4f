// brakkalor-server: the online leaderboard's HTTP server, or (--worker) one verifier worker.
// Both apply the schema's migrations at start. Logs go to stderr, one line per event; the HTTP
// server prints its base URL on stdout once it listens.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>

#include "app/game.h"
#include "server/http_api.h"
#include "server/store.h"
#include "server/worker.h"

namespace {
// The main thread and the signal thread both log through here; each line goes out in one fprintf
// call, so two lines do not mix.
void logLine(const std::string& line) {
  std::fprintf(stderr, "brakkalor-server: %s\n", line.c_str());
  std::fflush(stderr);
}

// A variable set to the empty text counts as unset: an empty BRAKKALOR_PORT gives 8787, not the 0
// that atoi would make of it, which means a free port.
std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

// A signal handler may do very little; setting a lock-free atomic flag is within those limits. The
// flag is handed to runWorker, which ends the worker.
std::atomic<bool> stopWorker{false};
extern "C" void onWorkerStop(int) { stopWorker = true; }
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Brakkalor's online leaderboard: the HTTP server, or a verifier worker"};
  // The environment is read before the options are parsed, so its values act as defaults that the
  // command line overrides.
  std::string db = envOr("BRAKKALOR_DB", "");
  std::string listen = envOr("BRAKKALOR_LISTEN", "127.0.0.1");
  int port = std::atoi(envOr("BRAKKALOR_PORT", "8787").c_str());
  bool worker = false;
  int threads = 64;
  double lease = 60;
  std::string data;
  double addressPerMinute = 120, addressBurst = 60;
  brak::server::Limits limits;
  brak::server::SandboxLimits sandbox;
  // The option counts MiB and the limit counts bytes. The default is shifted down here and the
  // outcome shifted back up after parsing, so 64 becomes 67108864.
  std::size_t memoryMiB = sandbox.memoryBytes >> 20;
  app.add_option("--db", db, "libpq connection string (BRAKKALOR_DB)");
  app.add_option("--listen", listen, "address to listen on (BRAKKALOR_LISTEN)");
  app.add_option("--port", port, "port, 0 for any free one (BRAKKALOR_PORT)")->check(CLI::Range(0, 65535));
  app.add_flag("--worker", worker, "verify queued runs instead of serving HTTP");
  app.add_option("--threads", threads, "HTTP threads, each with a connection to the store")
      ->check(CLI::Range(1, 1024));
  app.add_option("--lease", lease, "worker: seconds a job is held before another worker may take it")
      ->check(CLI::Range(0.1, 3600.0));
  app.add_option("--data", data, "worker: the game's data folder");
  app.add_option("--cpu-seconds", sandbox.cpuSeconds, "worker: CPU time of one replay")
      ->check(CLI::Range(1, 600));
  app.add_option("--memory-mib", memoryMiB, "worker: address space of one replay")
      ->check(CLI::Range(64, 65536));
  app.add_option("--runs-per-player", limits.runsPerPlayer, "runs a player may submit within the window")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--window-seconds", limits.windowSeconds, "the per-player window")
      ->check(CLI::Range(1, 86400));
  app.add_option("--address-per-minute", addressPerMinute, "changing requests per address and minute")
      ->check(CLI::Range(1.0, 1e9));
  app.add_option("--address-burst", addressBurst, "changing requests an address may send at once")
      ->check(CLI::Range(1.0, 1e9));
  CLI11_PARSE(app, argc, argv);
  if (db.empty()) {
    logLine("no database: give --db or BRAKKALOR_DB (a libpq connection string)");
    return 2;
  }
  sandbox.memoryBytes = memoryMiB << 20;

  if (worker) {
    // The braces zero sa_flags, so SA_RESTART is off and a blocking system call cut short by the
    // signal can fail with EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = onWorkerStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    brak::server::WorkerConfig config;
    config.conninfo = db;
    config.dataDir = brak::resolveDataDir(data).string();
    config.leaseSeconds = lease;
    config.limits = sandbox;
    config.log = logLine;
    return brak::server::runWorker(config, stopWorker);
  }

  try {
    // The connection lives only inside this try block. A failed migration ends the process before
    // the port is bound, so no request is served on an unprepared schema.
    pqxx::connection c(db);
    const int version = brak::server::migrate(c, brak::server::bundledMigrations(), logLine);
    logLine("schema at version " + std::to_string(version));
  } catch (const std::exception& e) {
    logLine(std::string("cannot prepare the store: ") + e.what());
    return 1;
  }
  // The stop signals are taken by a thread of their own: the server is stopped from there, not
  // from a signal handler.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  // New threads inherit this mask, so it must be set before the API and the signal thread exist. A
  // thread with the signals unblocked could take one by its default action, which kills the
  // process.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  brak::server::HttpConfig config;
  config.conninfo = db;
  config.listen = listen;
  config.port = port;
  config.threads = threads;
  config.limits = limits;
  config.addressPerMinute = addressPerMinute;
  config.addressBurst = addressBurst;
  config.log = logLine;
  brak::server::HttpApi api(config);
  const int bound = api.bind();
  if (bound < 0) {
    logLine("cannot listen on " + listen + ":" + std::to_string(port));
    return 1;
  }
  const std::string host = listen.find(':') != std::string::npos ? "[" + listen + "]" : listen;
  std::printf("http://%s:%d\n", host.c_str(), bound);
  // Standard output is buffered when it goes to a pipe, so without the flush a program waiting for
  // the URL would not see it.
  std::fflush(stdout);
  logLine("listening on http://" + host + ":" + std::to_string(bound));
  std::thread signals([&] {
    int got = 0;
    sigwait(&stops, &got);
    logLine(std::string("stopping on ") + strsignal(got));
    api.stop();
  });
  const bool served = api.serve();
  if (!served) {
    // If serving failed by itself, the signal thread may still sit in sigwait and the join below
    // would never return. A SIGTERM sent to that thread wakes it.
    pthread_kill(signals.native_handle(), SIGTERM);
  }
  signals.join();
  logLine("stopped");
  return served ? 0 : 1;
}
