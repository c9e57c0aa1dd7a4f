// A client of the leaderboard server: registers a player's key, signs and submits runs, reads
// the boards. The player's secret key never leaves the caller; each changing request carries a
// signature made with it (protocol.h says what each covers).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/protocol.h"

namespace httplib {
class Client;
}

namespace brak::server {

class Client {
 public:
  // `baseUrl` as the server prints it, such as http://127.0.0.1:8787.
  explicit Client(const std::string& baseUrl);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  struct Reply {
    int status = 0;  // 0: no answer (the server could not be reached)
    nlohmann::json body;
    std::string text;    // the body as received
    int retryAfter = 0;  // seconds, on a 429
  };

  Reply health();
  Reply registerPlayer(const KeyPair& keys, std::string_view name);
  // Signs the claim and the replay's bytes and submits them.
  Reply submitRun(const KeyPair& keys, std::int64_t player, std::string_view level, std::int64_t score,
                  std::int64_t endFrame, std::string_view replay);
  // Submits a replay file as the game wrote it, claiming what its last line records (an empty
  // status with the reader's error when it is no replay).
  Reply submitReplay(const KeyPair& keys, std::int64_t player, std::string_view replay);
  Reply run(std::int64_t id);
  Reply replay(std::int64_t id);
  Reply board(std::string_view level, int limit);
  Reply around(std::string_view level, std::int64_t player);
  Reply deletePlayer(const KeyPair& keys, std::int64_t player);
  // Asks for the run's status until it is no longer pending or `timeout` has passed.
  Reply waitForRun(std::int64_t id, std::chrono::milliseconds timeout);
  // Sends a raw request body: for tests of the server's checks.
  Reply post(const std::string& path, const std::string& body);

 private:
  Reply send(const char* method, const std::string& path, const std::string& body);
  std::unique_ptr<httplib::Client> http_;
};

}  // namespace brak::server
