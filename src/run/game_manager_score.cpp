// GameManager, the score: points, coins, the Rally coins-for-points counter, the zombie counter,
// the bonus pop-up with its count-up, the leaderboard report and the level's leaderboard.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/leaderboard.h"
#include "platform/log.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "run/run_links.h"
#include "services/brakkalor_gps.h"

namespace brak {

namespace {
// "x {0}". Built by appending: g++ 12 warns falsely on a literal + std::string at -O2.
std::string counterText(int n) {
  std::string s("x ");
  s += std::to_string(n);
  return s;
}
}  // namespace

void GameManager::IncreaseScore() {
  ++score;
  if (scoreText) scoreText->text = std::to_string(score);
  if (!rallyRoad) return;
  ++collectScoreForCoins;
  if (collectScoreForCoinsText) collectScoreForCoinsText->text = counterText(collectScoreForCoins);
  if (collectScoreForCoins >= 20) {
    IncreaseCoin();
    collectScoreForCoins = 0;
    if (collectScoreForCoinsText) collectScoreForCoinsText->text = counterText(0);
  }
}

void GameManager::IncreaseCoin() {
  runlink::PlayButtonSound(pickupSound(PickupKind::Coin));
  if (coins < std::numeric_limits<std::int32_t>::max()) ++coins;  // a damaged saved balance stays put
  if (coinText) coinText->text = std::to_string(coins);
}

void GameManager::IncreaseCollectMultiplier(Vec3 position) {
  if (!zombieDeathFx.empty()) {
    const int index = zombieFxIndex % static_cast<int>(zombieDeathFx.size());
    Transform* fx = zombieDeathFx[static_cast<std::size_t>(index)];
    fx->setPosition(position);
    fx->gameObject().setActive(true);
    start(HideZombieFx(index));
  }
  zombieFxIndex = zombieFxIndex >= 7 ? 0 : zombieFxIndex + 1;
  runlink::PlayButtonSound(zombieHitSound);
  ++collectMultiplier;
  if (collectMultiplierText) collectMultiplierText->text = counterText(collectMultiplier);
  if (multiplierIcon) multiplierIcon->gameObject().setActive(true);
  if (collectMultiplier >= 30) start(CollectHide());
}

void GameManager::IncScoreAnim(int incScore, Vec3 position) {
  Vec2 at{defaultIncScorePanelPosition.x, defaultIncScorePanelPosition.y};
  if (!(position == defaultIncScorePanelPosition) && mainCamera) {
    const Vec3 screen = mainCamera->WorldToScreenPointUnshifted(position);
    char buf[80];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(screen.x),
                  static_cast<double>(screen.y), static_cast<double>(screen.z));
    logLine(buf);
    at = {screen.x + 150, screen.y};
  }
  if (incScorePanel) {
    incScorePanel->anchoredPosition = at;
    incScorePanel->gameObject().setActive(true);
  }
  if (incScoreText) {
    incScoreText->text.assign(1, '+');  // assign(): g++ 12 warns falsely on = "+"
    incScoreText->text += std::to_string(incScore);
  }
  if (incScoreAnimator) incScoreAnimator->Play("IncScore");
  start(IncreaseScoreAnim(incScore));
}

// The count-up eases the bonus into the score: each frame it adds the truncated share `ratio` of
// what is still due, and when the ratio passes 1 it adds whatever truncation and a last ratio
// short of 1 left over. It moves only its own bonus, so points scored meanwhile (passed
// obstacles, a second count-up) all stay, and the end result is the same at any frame rate.
Sequence GameManager::IncreaseScoreAnim(int incScore) {
  int awarded = 0;
  float ratio = 0;
  while (ratio <= 1) {
    const float t = ratio < 0 ? 0 : (ratio > 1 ? 1 : ratio);
    const int due = incScore - awarded;
    const int step = static_cast<int>(std::trunc(static_cast<float>(due) * t));
    awarded += step;
    score += step;
    if (scoreText) scoreText->text = std::to_string(score);
    ratio += world().time().deltaTime;
    co_await Wait::NextFrame();
  }
  score += incScore - awarded;
  if (scoreText) scoreText->text = std::to_string(score);
  if (incScorePanel) incScorePanel->gameObject().setActive(false);
}

void GameManager::ReportScore(int reported, const std::string& leaderboard) {
  Leaderboard* board = world().service<Leaderboard>();
  if (!board || !board->isSignedIn()) return;
  board->reportScore(leaderboard, reported, [](bool ok) {
    logLine(std::string("Reported score to leaderboard ") + (ok ? "True" : "False"));
  });
}

void GameManager::ChooseLeaderboardGPS() {
  const auto level = levelFromName(world().sceneName());
  if (!level) return;
  levelLeaderboard = leaderboardOf(*level);
}

}  // namespace brak
