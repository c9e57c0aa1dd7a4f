#include "shell/leaderboard_screen.h"

#include <string>

#include "core/types.h"
#include "platform/leaderboard.h"
#include "platform/log.h"
#include "platform/replays.h"
#include "platform/world.h"
#include "services/brakkalor_gps.h"

namespace brak {

void LeaderboardScreen::OnRemap(const RefMap& m) {
  m(leaderboardPanel);
  m(closeLeaderboardButton);
  for (Label*& l : levelScoreTexts) m(l);
  for (Button*& b : watchButtons) m(b);
  m(watchMessagePanel);
  m(watchMessageText);
  m(watchMessageOkButton);
}

void LeaderboardScreen::OnCreate() {
  if (closeLeaderboardButton) closeLeaderboardButton->onClick.subscribe([this] { Close(); });
  if (watchMessageOkButton) watchMessageOkButton->onClick.subscribe([this] { CloseMessage(); });
  for (std::size_t i = 0; i < watchButtons.size(); ++i)
    if (watchButtons[i]) watchButtons[i]->onClick.subscribe([this, i] { Watch(static_cast<int>(i)); });
  board_ = world().service<Leaderboard>();
  replays_ = world().service<Replays>();
  if (board_) shown_ = board_->screenRequested.subscribe([this](std::string_view) { Open(); });
  // A board that arrives from the server while the screen is open fills its rows anew.
  if (board_)
    boards_ = board_->boardsChanged.subscribe([this] {
      if (isOpen()) Open();
    });
}

void LeaderboardScreen::OnDestroy() {
  if (board_) board_->screenRequested.unsubscribe(shown_);
  if (board_) board_->boardsChanged.unsubscribe(boards_);
}

bool LeaderboardScreen::isOpen() const { return leaderboardPanel && leaderboardPanel->activeSelf(); }

void LeaderboardScreen::Open() {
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
  if (leaderboardPanel) leaderboardPanel->setActive(true);
}

void LeaderboardScreen::Watch(int level) {
  if (level < 0 || level >= kLevelCount) return;
  const std::string_view name = levelName(static_cast<Levels>(level));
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

void LeaderboardScreen::Close() {
  CloseMessage();
  if (leaderboardPanel) leaderboardPanel->setActive(false);
}

}  // namespace brak
