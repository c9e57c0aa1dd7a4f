#include "shell/leaderboard_screen.h"

#include <string>

#include "core/types.h"
#include "platform/leaderboard.h"
#include "platform/world.h"
#include "run/brakkalor_gps.h"

namespace brak {

void LeaderboardScreen::OnRemap(const RefMap& m) {
  m(leaderboardPanel);
  m(closeLeaderboardButton);
  for (Label*& l : levelScoreTexts) m(l);
}

void LeaderboardScreen::OnCreate() {
  if (closeLeaderboardButton) closeLeaderboardButton->onClick.subscribe([this] { Close(); });
  board_ = world().service<Leaderboard>();
  if (board_) shown_ = board_->screenRequested.subscribe([this](std::string_view) { Open(); });
}

void LeaderboardScreen::OnDestroy() {
  if (board_) board_->screenRequested.unsubscribe(shown_);
}

bool LeaderboardScreen::isOpen() const { return leaderboardPanel && leaderboardPanel->activeSelf(); }

void LeaderboardScreen::Open() {
  for (std::size_t i = 0; i < levelScoreTexts.size() && i < static_cast<std::size_t>(kLevelCount); ++i) {
    if (!levelScoreTexts[i]) continue;
    const LeaderboardScore* best =
        board_ ? board_->localBest(leaderboardOf(static_cast<Levels>(i))) : nullptr;
    levelScoreTexts[i]->text = best ? std::to_string(best->score) : std::string("-");
  }
  if (leaderboardPanel) leaderboardPanel->setActive(true);
}

void LeaderboardScreen::Close() {
  if (leaderboardPanel) leaderboardPanel->setActive(false);
}

}  // namespace brak
