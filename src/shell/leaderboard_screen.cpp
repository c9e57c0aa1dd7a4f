/*
 * Fills and steers the leaderboard panels from two services looked up in OnCreate: board_ for
 * scores, online boards and the account, replays_ for the runs kept on the device. Open is also
 * the refresh: a request from the service opens the screen, while arriving boards and account
 * actions call Open again if the screen is showing. Which panels are up is read from their own
 * active state, and boardLevel_ holds the level of the online panel. Either service may be absent,
 * and so may any widget, hence the null checks.
 */
#include "shell/leaderboard_screen.h"

#include <algorithm>
#include <string>

#include "core/types.h"
#include "platform/leaderboard.h"
#include "platform/log.h"
#include "platform/owned_callback.h"
#include "platform/replays.h"
#include "platform/world.h"
#include "services/brakkalor_gps.h"

namespace brak {

// Passes each editor-set pointer to the map, list elements by reference so that the stored pointer
// itself can be replaced. A widget added to the header needs its line here too. board_ and
// replays_ are left out because OnCreate looks them up.
void LeaderboardScreen::OnRemap(const RefMap& m) {
  m(leaderboardPanel);
  m(closeLeaderboardButton);
  for (Label*& l : levelScoreTexts) m(l);
  for (Button*& b : watchButtons) m(b);
  m(watchMessagePanel);
  m(watchMessageText);
  m(watchMessageOkButton);
  m(onlineBoardsButton);
  m(onlineBoardPanel);
  m(onlineBoardLevelText);
  m(previousBoardButton);
  m(nextBoardButton);
  m(closeBoardButton);
  for (GameObject*& o : onlineRows) m(o);
  for (Label*& l : onlineRankTexts) m(l);
  for (Label*& l : onlineNameTexts) m(l);
  for (Label*& l : onlineScoreTexts) m(l);
  for (Button*& b : onlineWatchButtons) m(b);
  m(emptyBoardText);
  m(playerPlaceText);
  m(signOutButton);
  m(signInButton);
  m(deleteAccountButton);
  m(deleteAccountPanel);
  m(deleteYesButton);
  m(deleteNoButton);
}

void LeaderboardScreen::OnCreate() {
  if (closeLeaderboardButton) closeLeaderboardButton->onClick.subscribe([this] { Close(); });
  if (watchMessageOkButton) watchMessageOkButton->onClick.subscribe([this] { CloseMessage(); });
  // The index is captured by value, so each button keeps its own level after the loop has moved
  // on.
  for (std::size_t i = 0; i < watchButtons.size(); ++i)
    if (watchButtons[i]) watchButtons[i]->onClick.subscribe([this, i] { Watch(static_cast<int>(i)); });
  if (onlineBoardsButton) onlineBoardsButton->onClick.subscribe([this] { OpenBoard(0); });
  if (previousBoardButton) previousBoardButton->onClick.subscribe([this] { StepBoard(-1); });
  if (nextBoardButton) nextBoardButton->onClick.subscribe([this] { StepBoard(1); });
  if (closeBoardButton) closeBoardButton->onClick.subscribe([this] { CloseBoard(); });
  for (std::size_t i = 0; i < onlineWatchButtons.size(); ++i)
    if (onlineWatchButtons[i])
      onlineWatchButtons[i]->onClick.subscribe([this, i] { WatchOnline(static_cast<int>(i)); });
  if (signOutButton) signOutButton->onClick.subscribe([this] { SignOut(); });
  if (signInButton) signInButton->onClick.subscribe([this] { SignIn(); });
  if (deleteAccountButton) deleteAccountButton->onClick.subscribe([this] { AskDeleteAccount(); });
  if (deleteYesButton) deleteYesButton->onClick.subscribe([this] { DeleteAccount(); });
  if (deleteNoButton) deleteNoButton->onClick.subscribe([this] { CloseDeleteAccount(); });
  board_ = world().service<Leaderboard>();
  replays_ = world().service<Replays>();
  // The requested board's name is ignored: any request opens the whole screen.
  if (board_) shown_ = board_->screenRequested.subscribe([this](std::string_view) { Open(); });
  // A board that arrives from the server while the screen is open fills its rows anew.
  if (board_)
    boards_ = board_->boardsChanged.subscribe([this] {
      // A closed screen stays closed; its next Open reads the boards afresh anyway.
      if (isOpen()) Open();
    });
  // A watched online run that plays nothing says why, over the screen.
  if (board_)
    watchFailed_ = board_->watchFailed.subscribe([this](Leaderboard::WatchFailure why) {
      if (!isOpen()) return;
      const char* key = why == Leaderboard::WatchFailure::NotFetched    ? "runNotFetched"
                        : why == Leaderboard::WatchFailure::NotVerified ? "runNotVerified"
                                                                        : "replayPlaying";
      logLine(std::string("Leaderboard: the watched run plays nothing (") + key + ")");
      if (watchMessageText) watchMessageText->setKey(key);
      if (watchMessagePanel) watchMessagePanel->setActive(true);
    });
}

// The three handlers capture this screen, so a signal sent after its end would reach a destroyed
// object if they stayed subscribed.
void LeaderboardScreen::OnDestroy() {
  if (board_) board_->screenRequested.unsubscribe(shown_);
  if (board_) board_->boardsChanged.unsubscribe(boards_);
  if (board_) board_->watchFailed.unsubscribe(watchFailed_);
}

bool LeaderboardScreen::isOpen() const { return leaderboardPanel && leaderboardPanel->activeSelf(); }

void LeaderboardScreen::Open() {
  // Bounded by the list and by kLevelCount, since the index is cast to Levels. A best of 1200 with
  // online rank 7 reads "1200 #7"; with no local best it reads "- #7", and with neither a plain
  // "-".
  for (std::size_t i = 0; i < levelScoreTexts.size() && i < static_cast<std::size_t>(kLevelCount); ++i) {
    if (!levelScoreTexts[i]) continue;
    const LeaderboardScore* best =
        board_ ? board_->localBest(leaderboardOf(static_cast<Levels>(i))) : nullptr;
    std::string text = best ? std::to_string(best->score) : std::string("-");
    // Online, the player's place on the level's board follows their best.
    if (const OnlineBoard* online =
            board_ ? board_->onlineBoard(leaderboardOf(static_cast<Levels>(i))) : nullptr;
        online && online->playerRank > 0)
      text += " #" + std::to_string(online->playerRank);
    levelScoreTexts[i]->text = std::move(text);
  }
  for (std::size_t i = 0; i < watchButtons.size() && i < static_cast<std::size_t>(kLevelCount); ++i)
    if (watchButtons[i])
      watchButtons[i]->gameObject().setActive(replays_ &&
                                              replays_->hasBest(levelName(static_cast<Levels>(i))));
  if (onlineBoardsButton) onlineBoardsButton->gameObject().setActive(anyBoard());
  showAccount();
  if (leaderboardPanel) leaderboardPanel->setActive(true);
  // An open board panel is refilled at the level it already shows; a closed one is left alone
  // until OpenBoard or StepBoard fills it.
  if (boardShown()) fillBoard();
}

// With no service the loop ends before its first turn and the answer is false. A true answer
// therefore also proves that board_ is set, which OpenBoard and StepBoard rely on when they use it
// unchecked.
bool LeaderboardScreen::anyBoard() const {
  for (int i = 0; board_ && i < kLevelCount; ++i)
    if (board_->onlineBoard(leaderboardOf(static_cast<Levels>(i)))) return true;
  return false;
}

void LeaderboardScreen::showAccount() {
  // False without a service, so the sign-out line below can use board_ without a check of its own.
  const bool account = board_ && board_->hasAccount();
  if (signOutButton) signOutButton->gameObject().setActive(account && board_->isSignedIn());
  if (signInButton) signInButton->gameObject().setActive(board_ && board_->signedOut());
  if (deleteAccountButton) deleteAccountButton->gameObject().setActive(account);
}

// ---- the online boards --------------------------------------------------------------------------

void LeaderboardScreen::OpenBoard(int level) {
  if (!anyBoard()) return;
  // Out-of-range levels go to the nearest end: -3 becomes 0, and kLevelCount becomes the last
  // level.
  boardLevel_ = std::clamp(level, 0, kLevelCount - 1);
  if (!board_->onlineBoard(leaderboardOf(static_cast<Levels>(boardLevel_)))) {
    // This level has no board, so the search goes forward from it. StepBoard fills and shows the
    // panel itself.
    StepBoard(1);
    return;
  }
  fillBoard();
  if (onlineBoardPanel) onlineBoardPanel->setActive(true);
}

void LeaderboardScreen::StepBoard(int step) {
  if (!anyBoard()) return;
  // Only the sign of the step counts: 5 moves on to the next board just as 1 does, and 0 counts as
  // forward.
  const int by = step < 0 ? -1 : 1;
  int level = boardLevel_;
  for (int tried = 0; tried < kLevelCount; ++tried) {
    // Adding kLevelCount keeps the remainder from going negative: a step back from level 0 gives
    // kLevelCount - 1. The last of the kLevelCount tries lands on the starting level again, so a
    // sole board stays shown.
    level = (level + by + kLevelCount) % kLevelCount;
    if (board_->onlineBoard(leaderboardOf(static_cast<Levels>(level)))) break;
  }
  boardLevel_ = level;
  fillBoard();
  if (onlineBoardPanel) onlineBoardPanel->setActive(true);
}

void LeaderboardScreen::fillBoard() {
  const OnlineBoard* online =
      board_ ? board_->onlineBoard(leaderboardOf(static_cast<Levels>(boardLevel_))) : nullptr;
  if (onlineBoardLevelText)
    onlineBoardLevelText->setKey(kLevelInfos[static_cast<std::size_t>(boardLevel_)].titleKey);
  const std::size_t places = online ? online->top.size() : 0;
  // The number of row widgets limits the places shown. With 3 entries, rows 0 to 2 are filled and
  // the rest are hidden with their old texts untouched.
  for (std::size_t i = 0; i < onlineRows.size(); ++i) {
    const bool shown = i < places;
    if (onlineRows[i]) onlineRows[i]->setActive(shown);
    if (!shown) continue;
    const OnlineEntry& e = online->top[i];
    if (i < onlineRankTexts.size() && onlineRankTexts[i])
      onlineRankTexts[i]->text = "#" + std::to_string(e.rank);
    if (i < onlineNameTexts.size() && onlineNameTexts[i]) onlineNameTexts[i]->text = e.name;
    if (i < onlineScoreTexts.size() && onlineScoreTexts[i])
      onlineScoreTexts[i]->text = std::to_string(e.score);
    // An entry without a positive run number has nothing to fetch, so its watch button is hidden.
    if (i < onlineWatchButtons.size() && onlineWatchButtons[i])
      onlineWatchButtons[i]->gameObject().setActive(e.run > 0);
  }
  // Shown both for a board with no entries and for a level with no board at all.
  if (emptyBoardText) emptyBoardText->gameObject().setActive(places == 0);
  if (playerPlaceText)
    playerPlaceText->text = online && online->playerRank > 0 ? "#" + std::to_string(online->playerRank) +
                                                                   "   " + std::to_string(online->playerScore)
                                                             : std::string("-");
}

bool LeaderboardScreen::boardShown() const { return onlineBoardPanel && onlineBoardPanel->activeSelf(); }

void LeaderboardScreen::CloseBoard() {
  if (onlineBoardPanel) onlineBoardPanel->setActive(false);
}

void LeaderboardScreen::WatchOnline(int row) {
  const OnlineBoard* online =
      board_ ? board_->onlineBoard(leaderboardOf(static_cast<Levels>(boardLevel_))) : nullptr;
  // The row is checked against the board as it is now, because the index comes from a button and
  // not from the list itself.
  if (!online || row < 0 || static_cast<std::size_t>(row) >= online->top.size()) return;
  const OnlineEntry& e = online->top[static_cast<std::size_t>(row)];
  // True means the fetch has begun, not that the run will play; a later failure arrives through
  // the watchFailed handler set in OnCreate.
  if (board_->watchOnline(e.run)) {
    logLine("Leaderboard: fetching the run " + std::to_string(e.run) + " of " + e.name);
    return;
  }
  // A fetch already under way, or no server to fetch from.
  if (watchMessageText) watchMessageText->setKey("replayPlaying");
  if (watchMessagePanel) watchMessagePanel->setActive(true);
}

// ---- the account --------------------------------------------------------------------------------

void LeaderboardScreen::SignOut() {
  if (board_) board_->signOut();
  // The rows drop the player's places.
  if (isOpen()) Open();
}

void LeaderboardScreen::SignIn() {
  if (!board_) return;
  // The completion may come after this screen is gone. Signed in, the boards are asked for again
  // with the player's places.
  board_->signIn(OwnedCallback<bool>(*this, [this](bool) {
    if (isOpen()) board_->showLeaderboard({});
  }));
  // Redraws at once, without waiting for the completion, so the account buttons follow the
  // service's present state.
  if (isOpen()) Open();
}

void LeaderboardScreen::AskDeleteAccount() {
  if (deleteAccountPanel) deleteAccountPanel->setActive(true);
}

bool LeaderboardScreen::deleteAsked() const { return deleteAccountPanel && deleteAccountPanel->activeSelf(); }

void LeaderboardScreen::CloseDeleteAccount() {
  if (deleteAccountPanel) deleteAccountPanel->setActive(false);
}

void LeaderboardScreen::DeleteAccount() {
  // The question goes away before the request is made, so it does not stay up while the answer is
  // awaited.
  CloseDeleteAccount();
  if (!board_) return;
  // The completion may come after this screen is gone.
  board_->deleteAccount(OwnedCallback<bool>(*this, [this](bool) {
    // With the board panel closed first, the Open below finds no board showing and skips
    // fillBoard.
    CloseBoard();
    if (isOpen()) Open();
  }));
}

// Closes one layer per call. With a message over the board panel, the first call closes the
// message, the second the board and the third the screen.
void LeaderboardScreen::Back() {
  if (messageShown())
    CloseMessage();
  else if (deleteAsked())
    CloseDeleteAccount();
  else if (boardShown())
    CloseBoard();
  else
    Close();
}

void LeaderboardScreen::Watch(int level) {
  if (level < 0 || level >= kLevelCount) return;
  const std::string_view name = levelName(static_cast<Levels>(level));
  // A missing replay service counts as unplayable, so the player still gets a message.
  const Replays::Watch outcome = replays_ ? replays_->watchBest(name) : Replays::Watch::Unplayable;
  if (outcome == Replays::Watch::Started) return;
  const bool playing = outcome == Replays::Watch::AlreadyPlaying;
  if (!playing) logLine("Leaderboard: the best " + std::string(name) + " run cannot be played");
  if (watchMessageText) watchMessageText->setKey(playing ? "replayPlaying" : "replayUnplayable");
  if (watchMessagePanel) watchMessagePanel->setActive(true);
}

bool LeaderboardScreen::messageShown() const { return watchMessagePanel && watchMessagePanel->activeSelf(); }

void LeaderboardScreen::CloseMessage() {
  if (watchMessagePanel) watchMessagePanel->setActive(false);
}

// The layers over the screen keep their own active state, and Open does not reset it. Left active
// here, they would show again the next time the screen opens.
void LeaderboardScreen::Close() {
  CloseMessage();
  CloseDeleteAccount();
  CloseBoard();
  if (leaderboardPanel) leaderboardPanel->setActive(false);
}

}  // namespace brak
