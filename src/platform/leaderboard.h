// The leaderboard service: a signed-in player reports scores to leaderboards by identifier. The
// app provides a back end (World::provide); game code asks for it with world().service<Leaderboard>()
// and does nothing when there is none. Completions may run later, always on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"

namespace brak {

// One kept score: the leaderboard, the player, the score and the local time it was set
// ("YYYY-MM-DD HH:MM").
struct LeaderboardScore {
  std::string id;
  std::string player;
  std::int32_t score = 0;
  std::string setAt;
};

// One place on an online board, and a level's board as a leaderboard server last gave it.
struct OnlineEntry {
  int rank = 0;  // shared by equal scores
  std::string name;
  std::int64_t score = 0;
  std::int64_t run = 0;  // the run that made the score, whose replay can be fetched
};
struct OnlineBoard {
  std::vector<OnlineEntry> top;  // best first
  int playerRank = 0;            // the signed-in player's place, 0 when they have none there
  std::int64_t playerScore = 0;
};

class Leaderboard {
 public:
  using Done = std::function<void(bool success)>;
  virtual ~Leaderboard() = default;

  virtual bool isSignedIn() const = 0;
  // Signs the local player in; `done` receives whether the player is signed in afterwards.
  virtual void signIn(Done done) = 0;
  // Reports `score` to the leaderboard `id`; `done` receives whether it was recorded.
  virtual void reportScore(std::string_view id, std::int64_t score, Done done) = 0;
  // Shows the leaderboard screen (all leaderboards when `id` is empty).
  virtual void showLeaderboard(std::string_view id) = 0;

  // The best score this device keeps for `id`, or null; a service that keeps none locally
  // always answers null.
  virtual const LeaderboardScore* localBest(std::string_view /*id*/) const { return nullptr; }
  // Forgets every score this device keeps (the player reset their progress); a service that
  // keeps none does nothing.
  virtual void forgetLocalScores() {}

  // A service whose screen shows the scores kept on this device whether or not it is online opens
  // it offline too.
  virtual bool opensOffline() const { return false; }
  // The board of `id` as the server last gave it, or null (offline, or a service with no server).
  virtual const OnlineBoard* onlineBoard(std::string_view /*id*/) const { return nullptr; }
  // Fetches the replay of an online run and plays it once it verifies here; false when it cannot
  // start (no server, or a fetch already under way). A watch that starts but plays nothing raises
  // watchFailed with why.
  virtual bool watchOnline(std::int64_t /*run*/) { return false; }
  enum class WatchFailure {
    NotFetched,      // no answer, or no replay, from the server
    NotVerified,     // the replay does not check out here
    AlreadyPlaying,  // another replay plays
  };
  Event<WatchFailure> watchFailed;
  // Raised when a board arrives from the server, so that a screen showing it fills its rows anew.
  Event<> boardsChanged;

  // A player's account on a leaderboard server, which the screen offers to sign out of or delete;
  // a service with none has nothing to offer.
  virtual bool hasAccount() const { return false; }
  // Forgets that the player is signed in; the account and its key stay for the next sign-in.
  virtual void signOut() {}
  // The player signed out in this session and has not signed in since: the screen opens signed
  // out, and offers to sign in, rather than signing in first.
  virtual bool signedOut() const { return false; }
  // Deletes the account and every run of it on the server; `done` receives whether it went.
  // By value: a service keeps it until the server answers.
  virtual void deleteAccount(Done done) {  // NOLINT(performance-unnecessary-value-param)
    if (done) done(false);
  }

  // Raised by showLeaderboard when the service has no screen of its own and the game draws it
  // (the desktop): the identifier asked for, empty for all.
  Event<std::string_view> screenRequested;
};

}  // namespace brak
