// The leaderboard's HTTP API: JSON in and out, every answer a status and (but for 204) a JSON
// object; an error's object is {"error": reason}. The paths:
//   GET    /v1/health                              204
//   POST   /v1/players                             register or rename: 201 (200 renamed) {"player","name"}
//   DELETE /v1/players/{id}                        signed: the player, their runs and places go; 204
//   POST   /v1/runs                                a signed run: 202 {"run","status":"pending"}
//   GET    /v1/runs/{id}                           {"run","player","level","status","claimedScore",...}
//   GET    /v1/runs/{id}/replay                    the replay file as submitted
//   GET    /v1/leaderboards/{Level}?limit=N        {"level","entries":[{"rank","name","score","run"}...]}
//   GET    /v1/leaderboards/{Level}/around/{id}    the same around one player's entry
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/store.h"

namespace httplib {
class Server;
}

namespace brak::server {

// Requests per address that change something (registering, submitting, deleting): a bucket of
// `burst` requests refilled at `perMinute`. Each HTTP server keeps its own; a load balancer that
// sends an address to one server keeps the limit exact.
class AddressLimiter {
 public:
  AddressLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}
  // 0 when the request may go ahead; else the seconds to wait.
  int admit(const std::string& address);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point at;
  };
  double perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::chrono::steady_clock::time_point lastSweep_{};
};

struct HttpConfig {
  std::string conninfo;
  std::string listen = "127.0.0.1";
  int port = 8787;  // 0: any free port
  int threads = 64;
  Limits limits;
  double addressPerMinute = 120, addressBurst = 60;
  std::function<void(const std::string&)> log;
};

class HttpApi {
 public:
  explicit HttpApi(HttpConfig config);
  ~HttpApi();
  // Binds the address; returns the port, or -1.
  int bind();
  // Serves until stop(); false when it could not.
  bool serve();
  void stop();

 private:
  void routes();
  // Logs the store's outages once each: the first request that finds it gone, the first that
  // reaches it again.
  void storeLost(const std::string& why);
  void storeReached();
  HttpConfig config_;
  std::atomic<bool> storeDown_{false};
  Pool pool_;
  AddressLimiter limiter_;
  std::unique_ptr<httplib::Server> http_;
};

}  // namespace brak::server
