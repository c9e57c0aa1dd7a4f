/*
 * Serves the leaderboard over HTTP, with JSON answers and its data in a Postgres store. The
 * constructor sets up the server and its routes; after that bind must succeed before serve is
 * called, which blocks until stop. Requests run on several worker threads at once and share the
 * connection pool, the address limiter and the flag that remembers an outage. Apart from the
 * health check, each route runs inside one wrapper that lends it a connection and turns store
 * failures into a 503. Requests that change something pass the address limit, parsing and a
 * signature check, in that order, before they write.
 */
#include "server/http_api.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace brak::server {

// ---- the address limit ---------------------------------------------------------------------------

int AddressLimiter::admit(const std::string& address) {
  // A token bucket for each address: it holds at most burst_ tokens, refills at perSecond_ and
  // pays one token per admitted request. The result is 0 when admitted, otherwise the whole
  // seconds to wait.
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  // Buckets that have refilled are the same as none: they go once a minute, so the map holds
  // only the addresses heard from lately.
  if (now - lastSweep_ > std::chrono::minutes(1)) {
    std::erase_if(buckets_, [&](const auto& b) {
      return b.second.tokens + std::chrono::duration<double>(now - b.second.at).count() * perSecond_ >=
             burst_;
    });
    lastSweep_ = now;
  }
  // An address not in the map starts with a full bucket, so its first burst passes at once; a
  // known address keeps its bucket unchanged here.
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& b = it->second;
  // Refill is worked out on demand from the time since the last request. With 0.5 tokens a second
  // and a burst of 10, a bucket left at 4 holds 7 after 6 s, and stops at 10 however long it
  // rests.
  b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond_);
  b.at = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  // The time until one whole token is there, rounded up: at 0.25 tokens and 0.5 a second that is
  // 1.5 s, so 2. It must not be 0, which callers read as admitted.
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
}

// ---- answers -------------------------------------------------------------------------------------

namespace {
using json = nlohmann::ordered_json;

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // The replace handler swaps invalid UTF-8 for the replacement character; the default would throw
  // while the answer is being written.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}
void refuse(httplib::Response& res, int status, const std::string& reason) {
  answer(res, status, {{"error", reason}});
}
void tooMany(httplib::Response& res, int retryAfter, const std::string& reason) {
  res.set_header("Retry-After", std::to_string(retryAfter));
  refuse(res, 429, reason + "; try again in " + std::to_string(retryAfter) + " s");
}

json entriesJson(const std::vector<BoardEntry>& entries) {
  // Starts as an array so that an empty board is sent as [] and not as null.
  json out = json::array();
  for (const auto& e : entries)
    out.push_back(
        {{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}, {"run", e.run}});
  return out;
}

// Returns the raw digest bytes, not hex. They may include zeros, so the string must be handled by
// its size.
std::string sha256(const std::string& bytes) {
  std::string out(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return out;
}
}  // namespace

// ---- the server ----------------------------------------------------------------------------------

void HttpApi::storeLost(const std::string& why) {
  // exchange gives back the old value, so when many threads fail in the same outage only the first
  // one logs it.
  if (!storeDown_.exchange(true) && config_.log) {
    std::string line = why;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\t')) line.pop_back();
    // Database errors often span lines; joining them keeps the outage to one log line. Trailing
    // breaks are cut first so that they don't become spaces.
    std::replace(line.begin(), line.end(), '\n', ' ');
    config_.log("the store is unreachable (" + line + "): requests are answered 503 until it is back");
  }
}

void HttpApi::storeReached() {
  // Runs after each handler that finishes normally, but logs only for the one that finds the
  // outage flag still set.
  if (storeDown_.exchange(false) && config_.log) config_.log("the store is reachable again");
}

HttpApi::HttpApi(HttpConfig config)
    : config_(std::move(config)),
      pool_(config_.conninfo, config_.threads),
      limiter_(config_.addressPerMinute, config_.addressBurst),
      http_(std::make_unique<httplib::Server>()) {
  const int threads = std::max(1, config_.threads);
  // httplib takes ownership of the returned pool and deletes it when listening ends, so a bare new
  // is right here.
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_payload_max_length(kMaxBodyBytes);
  // A connection occupies one worker thread for as long as it is open. The high count lets a busy
  // client stay on one connection, and the 5 s idle limit gives the thread back once it goes
  // quiet.
  http_->set_keep_alive_max_count(10000);
  http_->set_keep_alive_timeout(5);
  http_->set_tcp_nodelay(true);
  routes();
}

HttpApi::~HttpApi() = default;

// Port 0 lets the system choose a free port. The result is the port really bound, or -1 on
// failure, so a caller must use it rather than the configured number.
int HttpApi::bind() {
  if (config_.port == 0) return http_->bind_to_any_port(config_.listen);
  return http_->bind_to_port(config_.listen, config_.port) ? config_.port : -1;
}

bool HttpApi::serve() { return http_->listen_after_bind(); }
void HttpApi::stop() { http_->stop(); }

void HttpApi::routes() {
  const auto log = [this](const std::string& line) {
    if (config_.log) config_.log(line);
  };
  // Every handler runs through this: a store that fails is a 503 with a wait, never a dropped
  // connection, and never an answer the store has not committed. A connection that broke before
  // its transaction's commit was sent has changed nothing: the request is tried once more on a
  // fresh one (the pool's other idle connections went with the same server). One that broke
  // during the commit may or may not have committed: that is a 503, and the client's retry
  // finds out (a run committed before is answered 409 with its number).
  const auto guarded = [this, log](auto body) {
    // The captures are copies because the handler is called long after routes() has returned; the
    // object itself must outlive the server's threads.
    return [this, log, body](const httplib::Request& req, httplib::Response& res) {
      for (int attempt = 0;; ++attempt) {
        try {
          // Taken inside the outer try only, so a failure to get a connection goes straight to the
          // 503 below without a second attempt.
          auto lease = pool_.take();
          try {
            body(req, res, *lease);
            storeReached();
            return;
          } catch (const std::exception& e) {
            const bool inDoubt = dynamic_cast<const pqxx::in_doubt_error*>(&e) != nullptr;
            // A connection that is still open means the request failed, not the link. The error
            // goes to the outer handlers and the healthy connection is not discarded.
            if (!inDoubt && (*lease).is_open()) throw;
            lease.discard();
            pool_.dropIdle();
            // The retry runs the whole handler again, so a handler should write its answer only
            // after its store work is done. For example, a link lost on attempt 0 is retried, lost
            // again on attempt 1 it becomes a 503, and a commit in doubt becomes a 503 straight
            // away.
            if (attempt == 0 && !inDoubt) continue;
            storeLost(e.what());
          }
        } catch (const pqxx::broken_connection& e) {
          storeLost(e.what());
        } catch (const std::exception& e) {
          log("request " + req.method + " " + req.path + " failed: " + e.what());
        }
        // Only failures get here, since success has returned and a retry has gone back to the top
        // of the loop.
        res.set_header("Retry-After", "2");
        refuse(res, 503, "the leaderboard's store is unavailable; try again later");
        return;
      }
    };
  };
  // True means the refusal is already written and the handler must return without touching the
  // response.
  const auto limited = [this](const httplib::Request& req, httplib::Response& res) {
    if (const int wait = limiter_.admit(req.remote_addr); wait > 0) {
      tooMany(res, wait, "too many requests from this address");
      return true;
    }
    return false;
  };

  // Uses neither the store nor the address limit, so a 204 says that the process answers, not that
  // the store can be reached.
  http_->Get("/v1/health", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });

  http_->Post("/v1/players",
              guarded([=, this](const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
                // Comes first so that a refused request costs no parsing, signature check or
                // query.
                if (limited(req, res)) return;
                const auto p = parseRegister(req.body);
                if (!p.value) return refuse(res, p.refusal.status, p.refusal.reason);
                const RegisterRequest& r = *p.value;
                // The client signs the name exactly as it sends it, so the check uses rawName. The
                // name stored and sent back is r.name.
                if (!signatureHolds(r.publicKey, r.signature, registerMessage(r.publicKey, r.rawName)))
                  return refuse(res, 401, "the signature does not match the public key and name");
                const Registered reg = registerPlayer(c, r.publicKey, r.name);
                log(std::string(reg.created ? "player " : "player renamed: ") + std::to_string(reg.id) +
                    (reg.created ? " registered" : ""));
                // 201 for a new player, 200 when the key was already registered and only the name
                // is updated.
                answer(res, reg.created ? 201 : 200, {{"player", reg.id}, {"name", r.name}});
              }));

  http_->Delete(R"(/v1/players/([0-9]+))",
                guarded([=, this](const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
                  if (limited(req, res)) return;
                  // The pattern lets through digits of any length, so the number can still fail to
                  // parse as an id.
                  const auto id = parseId(req.matches[1].str());
                  if (!id) return refuse(res, 404, "no such player");
                  const auto p = parseDelete(req.body);
                  if (!p.value) return refuse(res, p.refusal.status, p.refusal.reason);
                  // The key comes from the store, never from the request, so only the holder of
                  // the registered key can delete the player.
                  const auto key = playerKey(c, *id);
                  if (!key) return refuse(res, 404, "no such player");
                  if (!signatureHolds(*key, p.value->signature, deleteMessage(*id)))
                    return refuse(res, 401, "the signature does not match the player's key");
                  // The player may have been deleted by another request since the key was read,
                  // hence a second 404.
                  if (!deletePlayer(c, *id)) return refuse(res, 404, "no such player");
                  log("player " + std::to_string(*id) + " deleted with their runs");
                  res.status = 204;
                }));

  http_->Post(
      "/v1/runs",
      guarded([=, this](const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
        if (limited(req, res)) return;
        const auto p = parseRun(req.body);
        if (!p.value) return refuse(res, p.refusal.status, p.refusal.reason);
        const RunRequest& r = *p.value;
        const auto key = playerKey(c, r.player);
        if (!key) return refuse(res, 404, "no such player");
        // The signature binds the player, level, score, end frame and replay together; changing
        // any one of them after signing gives a 401.
        if (!signatureHolds(*key, r.signature, runMessage(r.player, r.level, r.score, r.endFrame, r.replay)))
          return refuse(res, 401, "the signature does not match the player's key over this replay and claim");
        // Comes after the signature check, so that a request someone else made up cannot use up
        // this player's allowance of runs.
        const Submitted s = submitRun(c, r, sha256(r.replay), config_.limits);
        switch (s.kind) {
          case Submitted::Kind::NoPlayer:
            return refuse(res, 404, "no such player");
          case Submitted::Kind::RateLimited:
            return tooMany(res, s.retryAfter,
                           "this player has submitted " + std::to_string(config_.limits.runsPerPlayer) +
                               " runs within " + std::to_string(config_.limits.windowSeconds) + " s");
          case Submitted::Kind::Duplicate:
            return answer(res, 409, {{"error", "this replay was submitted before"}, {"run", s.run}});
          case Submitted::Kind::Accepted:
            break;
        }
        log("run " + std::to_string(s.run) + " queued: player " + std::to_string(r.player) + ", " + r.level +
            ", claims " + std::to_string(r.score));
        // 202 because the run is only queued: the client polls its number until the status is no
        // longer pending.
        answer(res, 202, {{"run", s.run}, {"status", "pending"}});
      }));

  http_->Get(R"(/v1/runs/([0-9]+))",
             guarded([](const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
               const auto id = parseId(req.matches[1].str());
               const auto s = id ? runStatus(c, *id) : std::nullopt;
               if (!s) return refuse(res, 404, "no such run");
               // The claimed values are what the client sent. The score is a separate field,
               // present only once the store holds one, and a reason is added only for a refused
               // run.
               json j{{"run", s->id},
                      {"player", s->player},
                      {"level", s->level},
                      {"status", s->status},
                      {"claimedScore", s->claimedScore},
                      {"claimedEndFrame", s->claimedEndFrame}};
               if (s->score) j["score"] = *s->score;
               if (s->status == "refused") j["reason"] = s->reason;
               answer(res, 200, j);
             }));

  http_->Get(R"(/v1/runs/([0-9]+)/replay)",
             guarded([](const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
               const auto id = parseId(req.matches[1].str());
               const auto replay = id ? runReplay(c, *id) : std::nullopt;
               if (!replay) return refuse(res, 404, "no such run");
               res.status = 200;
               res.set_content(*replay, "application/jsonl");
             }));

  // The pattern has to match the whole path, so a path that goes on with /around/ falls to the
  // route further down.
  http_->Get(R"(/v1/leaderboards/([A-Za-z]+))",
             guarded([](const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
               const auto level = parseLevel(req.matches[1].str());
               if (!level) return refuse(res, 404, "no such level");
               const auto limit = parseLimit(req.has_param("limit") ? req.get_param_value("limit") : "");
               if (!limit)
                 return refuse(res, 400,
                               "limit must be a whole number from 1 to " + std::to_string(kMaxBoardLimit));
               answer(res, 200, {{"level", *level}, {"entries", entriesJson(board(c, *level, *limit))}});
             }));

  http_->Get(R"(/v1/leaderboards/([A-Za-z]+)/around/([0-9]+))",
             guarded([](const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
               const auto level = parseLevel(req.matches[1].str());
               if (!level) return refuse(res, 404, "no such level");
               const auto player = parseId(req.matches[2].str());
               constexpr int kSpan = 5;
               // A number that is no valid id and a player without a score here both end in the
               // same 404.
               const auto entries = player ? around(c, *level, *player, kSpan) : std::nullopt;
               if (!entries) return refuse(res, 404, "the player has no verified score on " + *level);
               answer(res, 200, {{"level", *level}, {"player", *player}, {"entries", entriesJson(*entries)}});
             }));

  // What no route answers is still JSON.
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The library also calls this for the handlers' own refusals, which already have a body and
    // must keep it.
    if (!res.body.empty()) return;
    refuse(res, res.status,
           res.status == 404   ? "no such path"
           : res.status == 413 ? "the request is larger than " + std::to_string(kMaxBodyBytes >> 10) + " KiB"
                               : "the request cannot be answered");
  });
}

}  // namespace brak::server
