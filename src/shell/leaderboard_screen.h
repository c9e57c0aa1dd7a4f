// The leaderboard screen over the main menu, for a leaderboard service that has no screen of its
// own (the desktop): one row per level with the best score kept on this device, and a watch button
// where the replay of that best run is kept. It opens when the service is asked to show its
// leaderboards and closes with its button or the Escape key. A watch that starts nothing (the
// kept file cannot be played, or a replay already plays) says so in a message over the screen.
//
// Once a leaderboard server has answered, the screen's top-ten button opens a panel over it with
// one level's board at a time: each place's rank, name, score and a watch button that fetches the
// run, checks it here and plays it (a run that cannot be fetched, or does not check out here,
// says so in the message); the player's own place under them; the arrows step to the previous and
// next level. With an account on the server the screen offers to sign out and to delete the
// account, the latter behind a question; once signed out, to sign in again.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

class Leaderboard;
class Replays;

class LeaderboardScreen : public BehaviourOf<LeaderboardScreen> {
 public:
  // Scene-editor values.
  GameObject* leaderboardPanel = nullptr;
  Button* closeLeaderboardButton = nullptr;
  std::vector<Label*> levelScoreTexts;      // one per level, in Levels order
  std::vector<Button*> watchButtons;        // one per level, in Levels order; shown with a kept replay
  GameObject* watchMessagePanel = nullptr;  // hidden until a watch starts nothing
  Label* watchMessageText = nullptr;
  Button* watchMessageOkButton = nullptr;

  // The online boards, one level at a time; the rows' lists hold one entry per place shown.
  Button* onlineBoardsButton = nullptr;  // on the screen; shown once a board has come
  GameObject* onlineBoardPanel = nullptr;
  Label* onlineBoardLevelText = nullptr;
  Button* previousBoardButton = nullptr;
  Button* nextBoardButton = nullptr;
  Button* closeBoardButton = nullptr;
  std::vector<GameObject*> onlineRows;
  std::vector<Label*> onlineRankTexts;
  std::vector<Label*> onlineNameTexts;
  std::vector<Label*> onlineScoreTexts;
  std::vector<Button*> onlineWatchButtons;
  Label* emptyBoardText = nullptr;   // shown where a board has no run yet
  Label* playerPlaceText = nullptr;  // "#rank  score", or "-" where the player has no place

  // The player's account on the server: Sign out while signed in, Sign in once they signed out.
  Button* signOutButton = nullptr;
  Button* signInButton = nullptr;
  Button* deleteAccountButton = nullptr;
  GameObject* deleteAccountPanel = nullptr;  // the question before the account goes
  Button* deleteYesButton = nullptr;
  Button* deleteNoButton = nullptr;

  bool isOpen() const;
  // Fills every row from the service's kept scores ("-" where a level has none) and shows the
  // panel.
  void Open();
  void Close();
  // Plays the kept replay of the level's best run, or says why it does not.
  void Watch(int level);
  bool messageShown() const;
  void CloseMessage();

  // Shows the board of `level` (in Levels order), or the next one after it that has come, in the
  // panel over the screen.
  void OpenBoard(int level);
  // The board `step` levels on (−1: the previous), past the levels that have none, round the list.
  void StepBoard(int step);
  void CloseBoard();
  bool boardShown() const;
  int boardLevel() const { return boardLevel_; }
  // Fetches, checks and plays the run of the place `row` on the board shown.
  void WatchOnline(int row);

  void SignOut();
  void SignIn();
  void AskDeleteAccount();
  void DeleteAccount();
  void CloseDeleteAccount();
  bool deleteAsked() const;
  // Closes what is in front: the message, the question, the board panel, then the screen itself.
  void Back();

  void OnCreate() override;
  void OnDestroy() override;
  void OnRemap(const RefMap& m) override;

 private:
  Leaderboard* board_ = nullptr;
  Replays* replays_ = nullptr;
  Subscription shown_;
  Subscription boards_;
  Subscription watchFailed_;
  int boardLevel_ = 0;
  // Whether any level's board has come from the server.
  bool anyBoard() const;
  void fillBoard();
  void showAccount();
};

}  // namespace brak
