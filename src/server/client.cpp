/*
 * Turns each leaderboard operation into a blocking HTTP request and its answer into a Reply. Every
 * request goes through send, which reports an unreachable server as status 0 rather than throwing.
 * The operations that change something first sign a message built by the protocol's own functions,
 * then put the signature in the JSON body as base64. Waiting for a verdict is plain polling of the
 * run's status.
 */
#include "server/client.h"

#include <thread>

#include <httplib.h>

#include "backends/desktop/replay_file.h"

namespace brak::server {

// The timeouts are in seconds, and keep-alive lets the repeated polls of waitForRun share one
// connection.
Client::Client(const std::string& baseUrl) : http_(std::make_unique<httplib::Client>(baseUrl)) {
  http_->set_connection_timeout(5);
  http_->set_read_timeout(10);
  http_->set_keep_alive(true);
}

// Defined here because the header only forward-declares httplib::Client, and unique_ptr needs the
// complete type to delete it.
Client::~Client() = default;

// Whatever is neither GET nor DELETE is sent as a POST; a GET ignores the body argument.
Client::Reply Client::send(const char* method, const std::string& path, const std::string& body) {
  httplib::Result r = std::string_view(method) == "GET" ? http_->Get(path.c_str())
                      : std::string_view(method) == "DELETE"
                          ? http_->Delete(path.c_str(), body, "application/json")
                          : http_->Post(path.c_str(), body, "application/json");
  Reply reply;
  if (!r) return reply;
  reply.status = r->status;
  reply.text = r->body;
  // Only this exact content type is parsed, so a downloaded replay (application/jsonl) leaves body
  // null and is read from text. Malformed JSON gives a discarded value instead of an exception.
  if (r->get_header_value("Content-Type") == "application/json")
    reply.body = nlohmann::json::parse(r->body, nullptr, false);
  // Filled from any answer with the header, which includes the server's 503 as well as its 429.
  if (r->has_header("Retry-After")) reply.retryAfter = std::atoi(r->get_header_value("Retry-After").c_str());
  return reply;
}

Client::Reply Client::post(const std::string& path, const std::string& body) {
  return send("POST", path, body);
}
Client::Reply Client::health() { return send("GET", "/v1/health", ""); }

Client::Reply Client::registerPlayer(const KeyPair& keys, std::string_view name) {
  const nlohmann::json body{
      {"publicKey", toBase64(keys.publicKey)},
      {"name", name},
      {"signature", toBase64(sign(keys.secretKey, registerMessage(keys.publicKey, name)))}};
  return send("POST", "/v1/players", body.dump());
}

Client::Reply Client::submitRun(const KeyPair& keys, std::int64_t player, std::string_view level,
                                std::int64_t score, std::int64_t endFrame, std::string_view replay) {
  // The signature covers the replay's raw bytes, not the base64 form that travels in the body.
  const Signature s = sign(keys.secretKey, runMessage(player, level, score, endFrame, replay));
  const nlohmann::json body{
      {"player", player},           {"level", level},          {"score", score}, {"endFrame", endFrame},
      {"replay", toBase64(replay)}, {"signature", toBase64(s)}};
  return send("POST", "/v1/runs", body.dump());
}

Client::Reply Client::submitReplay(const KeyPair& keys, std::int64_t player, std::string_view replay) {
  const ReplayRead read = parseReplay(replay);
  // Nothing is sent for an unreadable replay. The status stays 0 as with an unreachable server,
  // but here text holds the reader's error.
  if (!read) {
    Reply r;
    r.text = read.error;
    return r;
  }
  return submitRun(keys, player, read.replay.level, read.replay.score,
                   static_cast<std::int64_t>(read.replay.endFrame), replay);
}

Client::Reply Client::run(std::int64_t id) { return send("GET", "/v1/runs/" + std::to_string(id), ""); }
Client::Reply Client::replay(std::int64_t id) {
  return send("GET", "/v1/runs/" + std::to_string(id) + "/replay", "");
}
Client::Reply Client::board(std::string_view level, int limit) {
  return send("GET", "/v1/leaderboards/" + std::string(level) + "?limit=" + std::to_string(limit), "");
}
Client::Reply Client::around(std::string_view level, std::int64_t player) {
  return send("GET", "/v1/leaderboards/" + std::string(level) + "/around/" + std::to_string(player), "");
}

Client::Reply Client::deletePlayer(const KeyPair& keys, std::int64_t player) {
  const nlohmann::json body{{"signature", toBase64(sign(keys.secretKey, deleteMessage(player)))}};
  return send("DELETE", "/v1/players/" + std::to_string(player), body.dump());
}

Client::Reply Client::waitForRun(std::int64_t id, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Reply r = run(id);
    // Any status but 200 ends the wait at once. The deadline is checked after the answer, so even
    // a zero timeout asks once, and the reply returned may still say pending.
    if (r.status != 200 || r.body.value("status", "") != "pending" ||
        std::chrono::steady_clock::now() >= until)
      return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace brak::server
