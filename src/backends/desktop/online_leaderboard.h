// The leaderboard of a game pointed at a leaderboard server (docs/server.md): the scores kept on
// this device (a LocalLeaderboard, which it wraps), a player who signs in with an Ed25519 key and
// a display name, and the runs that set new bests uploaded with their replays.
//
// The player's secret key is the only thing kept outside the save file: in a file of its own
// beside it (mode 0600), written once, read at start, never logged. The save file keeps, through
// the saved state's connection (SqliteStore::Table), two tables:
//   online_account(server, player, name, signed_in)  the player's id on each server
//   pending_uploads(id, server, level, score, end_frame, replay)  runs not yet accepted
// so that a run queued offline, or before a restart, goes out when the server answers again.
//
// Every request goes through libcurl's multi interface, driven a step at a time at each frame
// start: no frame ever waits for the network. Uploads go one at a time; one that gets no answer
// (or a 5xx, or a 429) is tried again after a wait that doubles from 1 s to kMaxBackoffSeconds
// (a 429's Retry-After when longer); one that the server refuses outright is dropped with a log
// line. Replies are read as outside input: a reply that is not what the API says is a failure.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/desktop/local_leaderboard.h"
#include "backends/desktop/sqlite_store.h"
#include "platform/event.h"
#include "platform/leaderboard.h"

namespace brak {

class OnlineLeaderboard final : public Leaderboard, private SqliteStore::Table {
 public:
  struct Config {
    std::string server;             // base address, such as http://127.0.0.1:8787
    std::filesystem::path keyFile;  // empty: the key is kept in memory only (a save in memory)
    std::string player;             // a name to sign in with at start (--player); empty: none
    // Each leaderboard identifier with its level's name as the server spells it ("City").
    std::vector<std::pair<std::string, std::string>> levels;
    float requestTimeoutSeconds = 10;  // whole request, real seconds
    // Each frame start waits for the requests under way (a headless session, whose frames take no
    // real time: a board asked for arrives by the next frame, as a script expects).
    bool lockstep = false;
  };
  static constexpr int kMaxBackoffSeconds = 60;
  static constexpr int kBoardLength = 10;
  static constexpr std::size_t kMaxReplyBytes =
      std::size_t{256} * 1024;  // a replay at the game's cap, and more

  // Steps its requests when `frameStarted` is raised; `local`, `file` and the event must outlive it.
  OnlineLeaderboard(LocalLeaderboard& local, SqliteStore& file, Event<>& frameStarted, Config config);
  ~OnlineLeaderboard() override;
  OnlineLeaderboard(const OnlineLeaderboard&) = delete;
  OnlineLeaderboard& operator=(const OnlineLeaderboard&) = delete;

  // Signed in from the moment the player chose a name and has a key: scores are kept and runs
  // queued at once, and go out once the server has registered the key (playerId() > 0).
  bool isSignedIn() const override { return signedIn_ && secretKey_.has_value(); }
  // Signs in again with the account kept for this server, or with the name given at start; with
  // neither, `done` gets false (the player has not chosen a name).
  void signIn(Done done) override;
  // Signs in as `name` (checked as the server checks names: length, printable characters),
  // making the key pair on first use and registering its public key with the name.
  void signInAs(std::string_view name, Done done);
  // Signed in, or signed in before with an account the server registered.
  bool hasAccount() const override { return isSignedIn() || account_.player > 0; }
  // Forgets that the player is signed in; the key and the account stay for the next sign-in.
  void signOut() override;
  bool signedOut() const override { return signedOut_; }
  // Deletes the account on the server, then the key file, the account and the pending uploads.
  void deleteAccount(Done done) override;

  // Keeps the score locally; a score the player is signed in for (or signs in for later) waits
  // for its run's replay (runRecorded) to be queued.
  void reportScore(std::string_view id, std::int64_t score, Done done) override;
  void showLeaderboard(std::string_view id) override;
  const LeaderboardScore* localBest(std::string_view id) const override { return local_.localBest(id); }
  void forgetLocalScores() override { local_.forgetLocalScores(); }
  bool opensOffline() const override { return true; }
  const OnlineBoard* onlineBoard(std::string_view id) const override;
  bool watchOnline(std::int64_t run) override;

  // The replay of a finished run on `level`: queued for upload when its score was reported to
  // `id` (a new best) in this session.
  void runRecorded(std::string_view id, std::string_view level, std::int64_t score, std::int64_t endFrame,
                   std::string replay);
  // Where a fetched run's replay goes to be played: the app verifies and plays the file.
  std::function<void(const std::filesystem::path& file)> playFetched;
  std::filesystem::path fetchedDir;  // the folder fetched replays are written to

  std::size_t pendingUploads() const { return uploads_.size(); }
  const std::string& playerName() const { return account_.name; }
  std::int64_t playerId() const { return account_.player; }
  // The frame-start step: moves every request on, without waiting.
  void poll();
  // Gives the requests under way up to `wait` to finish (the end of a headless session).
  void drain(std::chrono::milliseconds wait);

 private:
  struct Account {
    std::int64_t player = 0;
    std::string name;
  };
  struct Upload {
    std::string level;
    std::int64_t score = 0, endFrame = 0;
    std::string replay;
  };
  class Http;
  struct Reply;

  bool attach(sqlite3* db, bool writable) override;
  bool writeRow(sqlite3* db, std::string_view key) override;
  std::string describe(std::string_view key) const override;

  bool loadOrMakeKey();
  void registerName(std::string name, Done done);
  void sendNextUpload();
  void uploadAnswered(std::int64_t id, const Reply& reply);
  void failedOnce(int retryAfterSeconds);
  void fetchBoards();
  std::string levelOf(std::string_view id) const;

  LocalLeaderboard& local_;
  SqliteStore& file_;
  Event<>& frameStarted_;
  Subscription subscription_;
  Subscription localShown_;
  Config config_;
  std::unique_ptr<Http> http_;
  std::optional<std::array<unsigned char, 64>> secretKey_;
  Account account_;
  bool signedIn_ = false;
  bool signedOut_ = false;  // by the player, in this session
  bool registering_ = false;
  bool accountDeleted_ = false;             // the row is to go
  std::map<std::int64_t, Upload> uploads_;  // by row id, oldest first
  std::vector<std::int64_t> uploadsGone_;   // rows to delete
  std::int64_t nextUploadId_ = 1;
  bool uploading_ = false;
  int backoffSeconds_ = 0;
  std::chrono::steady_clock::time_point nextTry_{};
  std::map<std::string, std::int64_t, std::less<>> claims_;  // id -> score reported this session
  std::map<std::string, OnlineBoard, std::less<>> boards_;   // by leaderboard identifier
  bool fetching_ = false;
  bool signInUnanswered_ = false;  // the last sign-in got no answer: its retries log nothing more
};

}  // namespace brak
