// Sections: the transport / the tables in the save / the key / signing in and out / uploads /
// boards and fetched runs.
#include "backends/desktop/online_leaderboard.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <list>
#include <mutex>
#include <thread>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "backends/desktop/replay_file.h"
#include "platform/log.h"
#include "server/protocol.h"

namespace brak {

// ---- the transport ------------------------------------------------------------------------------

struct OnlineLeaderboard::Reply {
  long status = 0;  // 0: no answer
  std::string text;
  nlohmann::json body;  // discarded when the text is not JSON
  int retryAfter = 0;   // seconds
};

// Requests on one libcurl multi handle; step() performs what the sockets allow without waiting and
// hands each finished request's reply to its callback.
class OnlineLeaderboard::Http {
 public:
  using Done = std::function<void(const Reply&)>;
  // A timeout of 0 would mean no limit to libcurl, so the value is held to at least 1 ms: 0.5 s
  // becomes 500, and 0 becomes 1.
  explicit Http(float timeoutSeconds) : timeoutMs_(std::max(1L, static_cast<long>(timeoutSeconds * 1000))) {
    static std::once_flag once;
    // libcurl's global setup has to come before its other calls and belongs to the whole process,
    // so further instances skip it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // The boards' requests (two per level) queue for a few kept-alive connections: a server holds
    // a thread for each open connection, and a burst of them would wait for its idle ones.
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 2L);
  }
  // Requests still running are dropped without calling their callbacks, which may hold a pointer
  // to an owner that is going away. The easy handles leave the multi handle before it is cleaned
  // up, and a header list is freed after the handle that used it.
  ~Http() {
    for (auto& r : live_) {
      curl_multi_remove_handle(multi_, r.handle);
      curl_easy_cleanup(r.handle);
      curl_slist_free_all(r.headers);
    }
    curl_multi_cleanup(multi_);
  }
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // Queues a request and returns at once; the transfer advances in step(). The Request is put in
  // live_ first, because the handle is given pointers into it that must hold until the transfer
  // ends.
  void start(const char* method, const std::string& url, std::string body, Done done) {
    live_.push_back({});
    Request& r = live_.back();
    r.done = std::move(done);
    r.body = std::move(body);
    r.handle = curl_easy_init();
    CURL* h = r.handle;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Keeps the handle to these two protocols, whatever scheme the configured address names.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "brakkalor/0.1");
    // This stops a reply whose announced length is too large; onBody counts the bytes that really
    // arrive, for replies that announce none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Http::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(h, CURLOPT_PRIVATE, &r);
    if (std::string_view(method) != "GET") {
      r.headers = curl_slist_append(nullptr, "Content-Type: application/json");
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, r.headers);
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method);
      // libcurl does not copy the data of CURLOPT_POSTFIELDS, so it points at the body kept in the
      // Request, not at the caller's string. The explicit size below spares it from looking for a
      // terminating NUL.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.body.c_str());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
    }
    curl_multi_add_handle(multi_, h);
  }

  void step() {
    if (live_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      Request* r = nullptr;
      // The private pointer set in start() leads from the finished handle back to its Request.
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
      Reply reply;
      // On a transport error or an overlong body the reply keeps status 0, which callers read as
      // no answer. An HTTP error such as 404 is still an answer and is filled in here.
      if (m->data.result == CURLE_OK && !r->tooLong) {
        curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &reply.status);
        curl_off_t wait = 0;
        curl_easy_getinfo(m->easy_handle, CURLINFO_RETRY_AFTER, &wait);
        // libcurl gives 0 when the server sent no Retry-After. The upper bound keeps a server from
        // silencing the client for more than an hour at a time.
        reply.retryAfter = static_cast<int>(std::clamp<curl_off_t>(wait, 0, 3600));
        reply.text = std::move(r->out);
        // With exceptions off, text that is not JSON gives a discarded value, for which
        // is_object() is false, so the callbacks need just that one test.
        reply.body = nlohmann::json::parse(reply.text, nullptr, false);
      }
      curl_multi_remove_handle(multi_, m->easy_handle);
      curl_easy_cleanup(m->easy_handle);
      curl_slist_free_all(r->headers);
      // The callback is moved out before the Request that holds it is erased, and runs last, so it
      // may call start() and add to live_.
      Done done = std::move(r->done);
      live_.remove_if([r](const Request& x) { return &x == r; });
      if (done) done(reply);
    }
  }
  bool busy() const { return !live_.empty(); }

 private:
  struct Request {
    CURL* handle = nullptr;
    curl_slist* headers = nullptr;
    // The request body, which must stay unchanged during the transfer, and the reply gathered by
    // onBody.
    std::string body, out;
    bool tooLong = false;
    Done done;
  };
  // Called by libcurl for each piece of a body. Returning less than was offered makes libcurl
  // abort the transfer, so memory use stays within kMaxReplyBytes; tooLong records why.
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& r = *static_cast<Request*>(user);
    const std::size_t n = size * count;
    if (r.out.size() + n > kMaxReplyBytes) {
      r.tooLong = true;
      return 0;
    }
    r.out.append(data, n);
    return n;
  }
  CURLM* multi_ = nullptr;
  long timeoutMs_;
  std::list<Request> live_;  // stable addresses: each handle's private pointer
};

namespace {

// Row keys given to the store, which hands them back to writeRow: "account" for this server's
// account, "upload:12" for the pending upload with id 12.
constexpr std::string_view kAccountRow = "account";
constexpr std::string_view kUploadRowPrefix = "upload:";

// Takes the length from SQLite, so text with a NUL inside is kept whole. The text is fetched
// before its byte count, since fetching may convert the value and change the count. NULL gives an
// empty string.
std::string onlineColumnText(sqlite3_stmt* s, int i) {
  const auto* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}

bool onlineExec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Request paths begin with a slash, so one at the end of the address would be doubled. The trimmed
// address is also the key of this server's rows, so both spellings find the same account.
std::string trimmedServer(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

OnlineLeaderboard::OnlineLeaderboard(LocalLeaderboard& local, SqliteStore& file, Event<>& frameStarted,
                                     Config config)
    : local_(local), file_(file), frameStarted_(frameStarted), config_(std::move(config)) {
  // Trimmed before addTable, because attach and writeRow look rows up by this address.
  config_.server = trimmedServer(config_.server);
  http_ = std::make_unique<Http>(config_.requestTimeoutSeconds);
  file_.addTable(*this);
  // A key file without an account (or the other way round) signs in again by name.
  loadOrMakeKey();
  // Without the key nothing can be signed, and the upload and registration code dereferences
  // secretKey_ without a test, so a saved sign-in does not count when the key could not be read.
  signedIn_ = signedIn_ && secretKey_.has_value();
  // The local board's screen requests come through this service.
  localShown_ = local_.screenRequested.subscribe([this](std::string_view id) { screenRequested.raise(id); });
  // All network progress and all reply callbacks come from poll(), once per frame start.
  subscription_ = frameStarted_.subscribe([this] { poll(); });
  // A configured name that differs from the saved account's signs in again under the new name; the
  // same name with a valid sign-in sends nothing here.
  if (!config_.player.empty() && (!isSignedIn() || account_.name != config_.player))
    signInAs(config_.player, {});
}

OnlineLeaderboard::~OnlineLeaderboard() {
  // Both subscriptions capture this, so they end before the object does.
  frameStarted_.unsubscribe(subscription_);
  local_.screenRequested.unsubscribe(localShown_);
  file_.removeTable(*this);
}

// ---- the tables in the save -----------------------------------------------------------------------

bool OnlineLeaderboard::attach(sqlite3* db, bool writable) {
  // Failure is not reported here: writeRow makes the tables again when a statement cannot be
  // prepared.
  if (writable) {
    onlineExec(db, SqliteStore::ifMissing(SqliteStore::kOnlineAccountTable));
    onlineExec(db, SqliteStore::ifMissing(SqliteStore::kPendingUploadsTable));
  }
  sqlite3_stmt* s = nullptr;
  // A file without the table fails to prepare and is treated as having no account.
  if (sqlite3_prepare_v2(db, "SELECT player, name, signed_in FROM online_account WHERE server = ?1", -1, &s,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, config_.server.c_str(), -1, SQLITE_TRANSIENT);
    // The saved row counts only while memory holds no registered account. After a deletion whose
    // row is still waiting to be removed, accountDeleted_ keeps the old account from coming back.
    if (sqlite3_step(s) == SQLITE_ROW && account_.player == 0 && !accountDeleted_) {
      account_.player = sqlite3_column_int64(s, 0);
      account_.name = onlineColumnText(s, 1);
      signedIn_ = sqlite3_column_int64(s, 2) == 1;
    }
  }
  sqlite3_finalize(s);
  s = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT id, level, score, end_frame, replay FROM pending_uploads WHERE server = ?1 "
                         "ORDER BY id",
                         -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(s, 1, config_.server.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const std::int64_t id = sqlite3_column_int64(s, 0);
      Upload u;
      u.level = onlineColumnText(s, 1);
      u.score = sqlite3_column_int64(s, 2);
      u.endFrame = sqlite3_column_int64(s, 3);
      const void* blob = sqlite3_column_blob(s, 4);
      u.replay.assign(static_cast<const char*>(blob), static_cast<std::size_t>(sqlite3_column_bytes(s, 4)));
      // A row with an oversized replay or no level is not queued, yet its id still counts below,
      // so a new upload cannot overwrite it.
      if (u.replay.size() <= kMaxReplayBytes && !u.level.empty()) uploads_.emplace(id, std::move(u));
      nextUploadId_ = std::max(nextUploadId_, id + 1);
    }
  }
  sqlite3_finalize(s);
  // Other servers' rows count too: an id is never reused in the table.
  s = nullptr;
  // On an empty table max(id) is NULL, which reads as 0, so numbering starts no lower than 1. With
  // a highest id of 7 under another server, the next upload here gets at least 8.
  if (sqlite3_prepare_v2(db, "SELECT max(id) FROM pending_uploads", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    nextUploadId_ = std::max<std::int64_t>(nextUploadId_, sqlite3_column_int64(s, 0) + 1);
  sqlite3_finalize(s);
  return true;
}

// The key only names a row; what is written is the state in memory at the time of the call. A
// write retried later therefore stores the newest state, or deletes the row if its entry has gone
// since.
bool OnlineLeaderboard::writeRow(sqlite3* db, std::string_view key) {
  sqlite3_stmt* s = nullptr;
  // Prepares, binds, steps and finalizes one statement. If preparing fails, it makes both tables
  // and prepares once more. Finalizing a null statement does nothing, so the failure path needs no
  // case of its own.
  const auto run = [&](const char* sql, const std::function<void()>& bind) {
    bool ok = sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK;
    if (!ok && onlineExec(db, SqliteStore::ifMissing(SqliteStore::kOnlineAccountTable)) &&
        onlineExec(db, SqliteStore::ifMissing(SqliteStore::kPendingUploadsTable)))
      ok = sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK;
    if (ok) {
      bind();
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
    sqlite3_finalize(s);
    s = nullptr;
    return ok;
  };
  const auto server = [&](int i) { sqlite3_bind_text(s, i, config_.server.c_str(), -1, SQLITE_TRANSIENT); };
  if (key == kAccountRow) {
    // No account to keep means the row goes. A signed-out account does not come here: its row
    // stays, with signed_in 0.
    if (accountDeleted_ || account_.name.empty())
      return run("DELETE FROM online_account WHERE server = ?1", [&] { server(1); });
    return run(
        "INSERT INTO online_account(server, player, name, signed_in) VALUES(?1, ?2, ?3, ?4) ON "
        "CONFLICT(server) "
        "DO UPDATE SET player = excluded.player, name = excluded.name, signed_in = excluded.signed_in",
        [&] {
          server(1);
          sqlite3_bind_int64(s, 2, account_.player);
          sqlite3_bind_text(s, 3, account_.name.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_int(s, 4, signedIn_ ? 1 : 0);
        });
  }
  std::int64_t id = 0;
  // Drops the prefix, so "upload:12" leaves "12". The min keeps substr from throwing on a key
  // shorter than the prefix.
  const std::string_view number = key.substr(std::min(key.size(), kUploadRowPrefix.size()));
  std::from_chars(number.data(), number.data() + number.size(), id);
  const auto it = uploads_.find(id);
  // An id no longer in uploads_ is finished with, so its row is deleted. Callers must erase the
  // entry before they call writeRow, or the row is written again.
  if (it == uploads_.end())
    return run("DELETE FROM pending_uploads WHERE id = ?1", [&] { sqlite3_bind_int64(s, 1, id); });
  const Upload& u = it->second;
  // Replacing makes a repeated write of the same id harmless.
  return run(
      "INSERT OR REPLACE INTO pending_uploads(id, server, level, score, end_frame, replay) VALUES(?1, ?2, "
      "?3, "
      "?4, ?5, ?6)",
      [&] {
        sqlite3_bind_int64(s, 1, id);
        server(2);
        sqlite3_bind_text(s, 3, u.level.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 4, u.score);
        sqlite3_bind_int64(s, 5, u.endFrame);
        sqlite3_bind_blob(s, 6, u.replay.data(), static_cast<int>(u.replay.size()), SQLITE_TRANSIENT);
      });
}

std::string OnlineLeaderboard::describe(std::string_view key) const {
  return key == kAccountRow ? std::string("the online account") : "the pending upload " + std::string(key);
}

// ---- the key ------------------------------------------------------------------------------------

// Reads the key file, or makes a key pair and writes it there (mode 0600, through a fresh
// temporary file and a rename, never through a symbolic link). libsodium's secret key holds the
// public key in its last 32 bytes.
bool OnlineLeaderboard::loadOrMakeKey() {
  if (secretKey_) return true;
  if (!config_.keyFile.empty()) {
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link.
    const int fd = ::open(config_.keyFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      std::array<unsigned char, 64> key{};
      struct stat st {};
      // Only a regular file of exactly 64 bytes is taken as a key; the size is tested first, so a
      // longer file is not cut down to one.
      const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 64 &&
                      ::read(fd, key.data(), key.size()) == 64;
      ::close(fd);
      if (ok) {
        secretKey_ = key;
        return true;
      }
      logLine("Online leaderboard: the key file beside the save is not a key; it is left alone");
      return false;
    }
  }
  // False stands for both an unreadable and an absent key file; signInAs tells them apart by
  // testing whether the file exists.
  return false;
}

// ---- signing in and out ---------------------------------------------------------------------------

void OnlineLeaderboard::signIn(Done done) {
  if (isSignedIn()) {
    if (done) done(true);
    return;
  }
  // The saved account's name goes before the configured one.
  const std::string name = !account_.name.empty() ? account_.name : config_.player;
  if (name.empty()) {
    logLine("Online leaderboard: no player name chosen; not signed in");
    if (done) done(false);
    return;
  }
  signInAs(name, std::move(done));
}

// Signs in locally first: it checks the name, makes sure there is a key, saves the account as
// signed in, and only then asks the server. With the server down the player stays signed in and
// poll() repeats the registration. `done` reports the outcome of this call's registration.
void OnlineLeaderboard::signInAs(std::string_view name, Done done) {
  const server::NameCheck check = server::checkName(name);
  if (!check) {
    logLine("Online leaderboard: the name is refused: " + check.refusal);
    if (done) done(false);
    return;
  }
  if (!secretKey_ && !loadOrMakeKey()) {
    // A file that is there but gave no key is not replaced: a new key written over it would lose
    // the account the old one belongs to.
    if (!config_.keyFile.empty() && std::filesystem::exists(config_.keyFile)) {
      if (done) done(false);
      return;
    }
    // First sign-in on this device. With no key file configured, the pair lives in memory for this
    // process only.
    const server::KeyPair pair = server::KeyPair::generate();
    std::array<unsigned char, 64> key{};
    std::copy(pair.secretKey.begin(), pair.secretKey.end(), key.begin());
    if (!config_.keyFile.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(config_.keyFile.parent_path(), ec);
      // The key is written under a temporary name, synced, and then renamed, so the real name
      // never shows a half-written key. The process id keeps two running games from sharing a
      // temporary file.
      const std::string tmp = config_.keyFile.string() + ".new-" + std::to_string(::getpid());
      const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      bool ok = fd >= 0 && ::write(fd, key.data(), key.size()) == 64 && ::fsync(fd) == 0;
      if (fd >= 0) ::close(fd);
      ok = ok && std::rename(tmp.c_str(), config_.keyFile.c_str()) == 0;
      if (!ok) {
        ::unlink(tmp.c_str());
        logLine("Online leaderboard: the player's key could not be written beside the save; not signed in");
        if (done) done(false);
        return;
      }
    }
    // Set only after the file is in place, so an account is not registered with a key that could
    // not be saved.
    secretKey_ = key;
  }
  signedOut_ = false;
  // An unchanged sign-in skips the write to the save.
  if (account_.name != check.name || !signedIn_) {
    account_.name = check.name;
    signedIn_ = true;
    accountDeleted_ = false;
    file_.writeRow(*this, kAccountRow);
  }
  registerName(std::string(name), std::move(done));
}

// Sends the public key, the name and a signature over both, which proves possession of the secret
// key. secretKey_ must be set. One registration runs at a time, and a second call is answered
// false at once.
void OnlineLeaderboard::registerName(std::string name, Done done) {
  if (registering_) {
    if (done) done(false);
    return;
  }
  registering_ = true;
  server::PublicKey pub{};
  std::copy(secretKey_->begin() + 32, secretKey_->end(), pub.begin());
  server::SecretKey sec{};
  std::copy(secretKey_->begin(), secretKey_->end(), sec.begin());
  const nlohmann::json body{
      {"publicKey", server::toBase64(pub)},
      {"name", name},
      {"signature", server::toBase64(server::sign(sec, server::registerMessage(pub, name)))}};
  http_->start(
      "POST", config_.server + "/v1/players", body.dump(),
      [this, name, done = std::move(done)](const Reply& r) {
        registering_ = false;
        // The player number must be a positive integer, because 0 stands for an account not
        // registered yet. The tests run in this order so that the member is looked up only once it
        // is known to exist.
        const bool ok = (r.status == 200 || r.status == 201) && r.body.is_object() &&
                        r.body.contains("player") && r.body["player"].is_number_integer() &&
                        r.body["player"].get<std::int64_t>() > 0;
        // One line for an outage, however many retries it takes, and one when it ends.
        if (r.status == 0 && !signInUnanswered_) {
          logLine("Online leaderboard: the server did not answer the sign-in; trying again while it is down");
        } else if (r.status != 0 && signInUnanswered_) {
          logLine("Online leaderboard: the server answers the sign-in again");
        }
        signInUnanswered_ = r.status == 0;
        if (ok) {
          account_.player = r.body["player"].get<std::int64_t>();
          // The name the server returns replaces the one asked for.
          account_.name = r.body.value("name", name);
          signedIn_ = true;
          accountDeleted_ = false;
          // Ends the wait shared with the uploads, so a queued run can go out without sitting out
          // an old delay.
          backoffSeconds_ = 0;
          nextTry_ = {};
          file_.writeRow(*this, kAccountRow);
          logLine("Online leaderboard: signed in as player " + std::to_string(account_.player));
        } else {
          if (r.status != 0)
            logLine("Online leaderboard: the sign-in was refused (HTTP " + std::to_string(r.status) + ")");
          // The one place a failed sign-in lengthens the wait: poll's retries add nothing to it.
          failedOnce(r.retryAfter);
        }
        if (done) done(ok);
      });
}

// Local only: the server is not told. The key, name and player number stay, so signIn can resume
// the account, and pending uploads stay queued because sendNextUpload needs a sign-in.
void OnlineLeaderboard::signOut() {
  if (!isSignedIn()) return;
  signedIn_ = false;
  signedOut_ = true;
  for (auto& [id, b] : boards_) b.playerRank = 0;
  file_.writeRow(*this, kAccountRow);
  logLine("Online leaderboard: signed out");
}

// Local data goes only after the server has confirmed, so a failed request leaves the account
// usable and the deletion can be asked for again.
void OnlineLeaderboard::deleteAccount(Done done) {
  if (account_.player <= 0 || !secretKey_) {
    if (done) done(false);
    return;
  }
  server::SecretKey sec{};
  std::copy(secretKey_->begin(), secretKey_->end(), sec.begin());
  const nlohmann::json body{
      {"signature", server::toBase64(server::sign(sec, server::deleteMessage(account_.player)))}};
  http_->start("DELETE", config_.server + "/v1/players/" + std::to_string(account_.player), body.dump(),
               [this, done = std::move(done)](const Reply& r) {
                 // Gone already counts as gone.
                 const bool ok = r.status == 204 || r.status == 404;
                 if (ok) {
                   // Set before the row is written: it makes writeRow delete the row, and keeps
                   // attach from reading the account back while that deletion waits.
                   accountDeleted_ = true;
                   account_ = {};
                   signedIn_ = false;
                   file_.writeRow(*this, kAccountRow);
                   // The ids are copied and the map emptied first, because writeRow deletes a row
                   // only when its id is missing from uploads_.
                   for (const auto& [id, u] : uploads_) uploadsGone_.push_back(id);
                   uploads_.clear();
                   for (const std::int64_t id : uploadsGone_)
                     file_.writeRow(*this, std::string(kUploadRowPrefix) + std::to_string(id));
                   uploadsGone_.clear();
                   std::error_code ec;
                   // The key goes with its account, so a later sign-in makes a new pair.
                   if (!config_.keyFile.empty()) std::filesystem::remove(config_.keyFile, ec);
                   secretKey_.reset();
                   boards_.clear();
                   logLine("Online leaderboard: the account was deleted");
                 } else {
                   logLine("Online leaderboard: the account could not be deleted (HTTP " +
                           std::to_string(r.status) + ")");
                 }
                 if (done) done(ok);
               });
}

// ---- uploads --------------------------------------------------------------------------------------

void OnlineLeaderboard::reportScore(std::string_view id, std::int64_t score, Done done) {
  local_.reportScore(id, score, std::move(done));
  // Remembers the latest reported score per board, whether or not it beat the local best;
  // runRecorded matches the recording against it.
  claims_[std::string(id)] = score;
}

void OnlineLeaderboard::runRecorded(std::string_view id, std::string_view level, std::int64_t score,
                                    std::int64_t endFrame, std::string replay) {
  const auto claim = claims_.find(id);
  // Only a recording whose score equals the board's last report is queued. After a report of 1200,
  // a recording of 900 is ignored and the claim stays; one of 1200 is queued and uses the claim
  // up, so one report gives at most one upload.
  if (claim == claims_.end() || claim->second != score) return;
  claims_.erase(claim);
  const std::int64_t row = nextUploadId_++;
  uploads_.emplace(row, Upload{std::string(level), score, endFrame, std::move(replay)});
  // Saved before any attempt to send, so a run not uploaded in this session is read back by attach
  // in the next.
  file_.writeRow(*this, std::string(kUploadRowPrefix) + std::to_string(row));
  logLine("Online leaderboard: the " + std::string(level) + " run of " + std::to_string(score) +
          " waits to be uploaded");
}

// Doubles the wait at each failure: 1, 2, 4, 8 seconds, up to kMaxBackoffSeconds. A longer
// Retry-After wins for that one wait: at a backoff of 4 with 30 asked for, the next try is in 30
// s, and the failure after that counts from 8.
void OnlineLeaderboard::failedOnce(int retryAfterSeconds) {
  backoffSeconds_ = std::clamp(backoffSeconds_ == 0 ? 1 : backoffSeconds_ * 2, 1, kMaxBackoffSeconds);
  nextTry_ =
      std::chrono::steady_clock::now() + std::chrono::seconds(std::max(backoffSeconds_, retryAfterSeconds));
}

void OnlineLeaderboard::sendNextUpload() {
  // One upload at a time, and none before the server has given a player number, since both the
  // signed message and the body contain it.
  if (uploading_ || uploads_.empty() || !isSignedIn() || account_.player <= 0) return;
  if (std::chrono::steady_clock::now() < nextTry_) return;
  uploading_ = true;
  const std::int64_t id = uploads_.begin()->first;
  const Upload& u = uploads_.begin()->second;
  server::SecretKey sec{};
  std::copy(secretKey_->begin(), secretKey_->end(), sec.begin());
  // The signature covers the raw replay bytes; base64 is just for carrying them in JSON.
  const server::Signature sig =
      server::sign(sec, server::runMessage(account_.player, u.level, u.score, u.endFrame, u.replay));
  const nlohmann::json body{{"player", account_.player},
                            {"level", u.level},
                            {"score", u.score},
                            {"endFrame", u.endFrame},
                            {"replay", server::toBase64(u.replay)},
                            {"signature", server::toBase64(sig)}};
  // The reply finds its run by id, since the entry may be gone by the time it comes.
  http_->start("POST", config_.server + "/v1/runs", body.dump(),
               [this, id](const Reply& r) { uploadAnswered(id, r); });
}

void OnlineLeaderboard::uploadAnswered(std::int64_t id, const Reply& r) {
  uploading_ = false;
  const auto it = uploads_.find(id);
  // The account was deleted while this upload was on its way.
  if (it == uploads_.end()) return;
  const std::string what = "the " + it->second.level + " run of " + std::to_string(it->second.score);
  // No answer, a server error or too many requests says nothing against the run: it stays queued
  // and is sent again after the wait. A 503 with Retry-After 30 holds it for at least 30 s.
  if (r.status == 0 || r.status >= 500 || r.status == 429) {
    failedOnce(r.retryAfter);
    return;
  }
  backoffSeconds_ = 0;
  if (r.status == 202)
    logLine("Online leaderboard: " + what + " was uploaded");
  else if (r.status == 409)
    logLine("Online leaderboard: " + what + " was uploaded before");
  else
    logLine("Online leaderboard: " + what + " was refused (HTTP " + std::to_string(r.status) + "); dropped");
  // Other answers are final, so accepted, already known and refused runs all leave the queue; a
  // refused one would otherwise block those behind it.
  uploads_.erase(it);
  file_.writeRow(*this, std::string(kUploadRowPrefix) + std::to_string(id));
  if (r.status == 401 || r.status == 404) {
    // The server no longer knows this key's account: sign in again by name.
    signedIn_ = false;
    file_.writeRow(*this, kAccountRow);
  }
}

void OnlineLeaderboard::poll() {
  http_->step();
  // In lockstep the frame waits for the running requests, including those their callbacks start,
  // for at most one request timeout, so replies arrive within the same poll.
  if (config_.lockstep) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long>(config_.requestTimeoutSeconds * 1000));
    while (http_->busy() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      http_->step();
    }
  }
  // Signed in locally but without a player number: the registration has not succeeded yet.
  if (isSignedIn() && account_.player <= 0 && !registering_ && std::chrono::steady_clock::now() >= nextTry_) {
    // A sign-in that found no server tries again with the uploads' backoff.
    registerName(account_.name, {});
  }
  sendNextUpload();
}

// Polls until there is nothing useful left to wait for or the time is up. What was not sent keeps
// its row in the save.
void OnlineLeaderboard::drain(std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < until) {
    poll();
    // With no request running, it stops when the queue is empty and the account registered, when
    // signed out, or when the next try lies in the future; sitting out a backoff would only hold
    // up the caller.
    if (!http_->busy() && ((uploads_.empty() && account_.player > 0) || !isSignedIn() ||
                           std::chrono::steady_clock::now() < nextTry_))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// ---- boards and fetched runs ----------------------------------------------------------------------

std::string OnlineLeaderboard::levelOf(std::string_view id) const {
  for (const auto& [board, level] : config_.levels)
    if (board == id) return level;
  return {};
}

void OnlineLeaderboard::showLeaderboard(std::string_view id) {
  // The replies come at later polls, so the screen opens with the boards fetched before and is
  // refreshed through boardsChanged. The local call raises the screen request, which the
  // constructor's subscription passes on.
  fetchBoards();
  local_.showLeaderboard(id);
}

void OnlineLeaderboard::fetchBoards() {
  for (const auto& [id, level] : config_.levels) {
    http_->start("GET",
                 config_.server + "/v1/leaderboards/" + level + "?limit=" + std::to_string(kBoardLength), {},
                 [this, id = id](const Reply& r) {
                   // A failed fetch leaves the last board on show.
                   if (r.status != 200 || !r.body.is_object() || !r.body.contains("entries") ||
                       !r.body["entries"].is_array())
                     return;
                   OnlineBoard& b = boards_[id];
                   b.top.clear();
                   for (const auto& e : r.body["entries"]) {
                     if (!e.is_object()) continue;
                     OnlineEntry entry;
                     entry.rank = e.value("rank", 0);
                     entry.name = e.value("name", std::string());
                     entry.score = e.value("score", std::int64_t{0});
                     entry.run = e.value("run", std::int64_t{0});
                     b.top.push_back(std::move(entry));
                     // Holds the list to the length asked for, even if the server sends more.
                     if (b.top.size() >= static_cast<std::size_t>(kBoardLength)) break;
                   }
                   boardsChanged.raise();
                 });
    // Signed out, the player's own place is not asked for: the screen shows no account.
    if (account_.player > 0 && !signedOut_)
      http_->start(
          "GET", config_.server + "/v1/leaderboards/" + level + "/around/" + std::to_string(account_.player),
          {}, [this, id = id](const Reply& r) {
            OnlineBoard& b = boards_[id];
            // Cleared first, so a failed request or a reply without this player shows no place,
            // unlike the top list, which keeps its old entries.
            b.playerRank = 0;
            if (r.status == 200 && r.body.is_object() && r.body.contains("entries") &&
                r.body["entries"].is_array())
              for (const auto& e : r.body["entries"])
                if (e.is_object() && e.value("player", std::int64_t{0}) == account_.player) {
                  b.playerRank = e.value("rank", 0);
                  b.playerScore = e.value("score", std::int64_t{0});
                }
            boardsChanged.raise();
          });
  }
}

// Null until a reply about the board has come. The pointer leads into boards_, which deleteAccount
// empties, so look it up again instead of keeping it.
const OnlineBoard* OnlineLeaderboard::onlineBoard(std::string_view id) const {
  const auto it = boards_.find(id);
  return it == boards_.end() ? nullptr : &it->second;
}

// True means only that the request was started; the result comes later through playFetched or
// watchFailed. One run is fetched at a time, and a caller must have set fetchedDir and
// playFetched.
bool OnlineLeaderboard::watchOnline(std::int64_t run) {
  if (fetching_ || run <= 0 || fetchedDir.empty() || !playFetched) return false;
  fetching_ = true;
  http_->start("GET", config_.server + "/v1/runs/" + std::to_string(run) + "/replay", {},
               [this, run](const Reply& r) {
                 fetching_ = false;
                 if (r.status != 200 || r.text.empty() || r.text.size() > kMaxReplayBytes) {
                   logLine("Online leaderboard: the run " + std::to_string(run) + " could not be fetched");
                   watchFailed.raise(WatchFailure::NotFetched);
                   return;
                 }
                 std::error_code ec;
                 std::filesystem::create_directories(fetchedDir, ec);
                 // The file name is built from the run number alone, nothing from the reply: run
                 // 42 becomes online-42.jsonl, and fetching it again overwrites that file.
                 const std::filesystem::path file = fetchedDir / ("online-" + std::to_string(run) + ".jsonl");
                 std::ofstream(file, std::ios::binary | std::ios::trunc) << r.text;
                 playFetched(file);
               });
  return true;
}

}  // namespace brak
