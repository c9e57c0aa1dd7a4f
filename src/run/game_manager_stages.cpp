// GameManager, the stages of a run beyond the lifecycle: the wall-tap stage (timer, banner,
// bonus), and the race counting at the end of a run.
//
// Sections: wall-tap stage / race counting.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/keys.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "run/run_links.h"
#include "run/shown.h"

namespace brak {

using runui::show;

namespace {
inline constexpr const char* kWallTapZoneText = "Wall Tap Zone!";
inline constexpr const char* kPerfectText = "Perfect!";
inline constexpr const char* kTryAgainText = "Try again later!";

}  // namespace

// ---- wall-tap stage ---------------------------------------------------------------------------

void GameManager::StartWallTapTimer() {
  // On the side away from the car: the ride's camera has gone toward the car's wall and looks
  // back at it, so the car shows toward that wall's side of the middle.
  if (wallTapTimer && cameraTransform) {
    const bool rightWall = cameraTransform->position().x < 0;
    wallTapTimer->anchorMin.x = wallTapTimer->anchorMax.x = rightWall ? 0.0f : 1.0f;
    wallTapTimer->anchoredPosition.x = rightWall ? 130.0f : -130.0f;
  }
  show(wallTapMask, true);
  startWallTapTimer = true;
}

void GameManager::AdvanceWallTapTimer() {
  if (startWallTapTimer) {
    wallTapTime += world().time().deltaTime;
    // Halves round to the even neighbour, so 0, 1 and 2 show during the 1.5 seconds.
    if (wallTapTimerText)
      wallTapTimerText->text = std::to_string(static_cast<int>(std::nearbyint(wallTapTime)));
    if (wallTapTimer) wallTapTimer->fillAmount = wallTapTime / wallTapTimerDuration;
  }
  if (wallTapTimer && wallTapTimer->fillAmount >= 1) {
    isWallTapStageFinished = true;
    FinishWallTap(kPerfectText);
    ActivateExhaustFlames();
  }
}

void GameManager::WallTapZoneIn() {
  if (OnDeactivateExhaust.hasSubscribers()) OnDeactivateExhaust.raise();
  WallTapIn();
}

void GameManager::WallTapZoneOut() { WallTapOut(); }

void GameManager::FinishWallTap(const std::string& text) {
  startWallTapTimer = false;
  if (wallTapText) wallTapText->text = text;
  WallTapIn();
  if (wallTapTimer) wallTapTimer->fillAmount = 0;
  HideTimer();
  if (isWallTapStageFinished) IncScoreAnim(wallTapScore, defaultIncScorePanelPosition);
}

// Waits 0.5 s, then hides the mask and clears the timer.
void GameManager::HideTimer() { QueueWallTapStep(WallTapStep::Kind::HideTimer, false, 0.5f); }

// The banner: its first step at once, the animation a frame later, WallTapOut a second after.
void GameManager::WallTapIn() {
  if (world().store().getInt(keys::kGameStartedFirstTime) == 1 && !isShownWallTapTutorial) {
    // The first zone a new player meets shows the wall-tap tutorial instead of the banner.
    isShownWallTapTutorial = true;
    SetThirdTutorial();
    return;
  }
  show(wallTapPanel, true);
  if (wallTapText) {
    // The banner holds its English text until now; the key chosen from it shows the translation.
    const std::string& t = wallTapText->text;
    wallTapText->setKey(t == kPerfectText ? "perfect" : t == kTryAgainText ? "tryAgain" : "walltapZone");
  }
  QueueWallTapStep(WallTapStep::Kind::BannerIn, true, 0);
}

// Plays the way out, then hides the banner a second later.
void GameManager::WallTapOut() {
  if (wallTapAnim) wallTapAnim->Play("WallTapZoneOut");
  QueueWallTapStep(WallTapStep::Kind::BannerHide, false, 1);
}

void GameManager::QueueWallTapStep(WallTapStep::Kind kind, bool nextFrame, float seconds) {
  const Time& time = world().time();
  WallTapStep* slot = nullptr;
  for (WallTapStep& s : wallTapSteps_)
    if (s.kind == WallTapStep::Kind::Free) {
      slot = &s;
      break;
    }
  if (slot) {
    wallTapUsed_ = std::max(wallTapUsed_, static_cast<std::size_t>(slot - wallTapSteps_.data()) + 1);
  } else {
    // Every slot waits: the oldest step is taken over (its effect is the same as the newer one's).
    slot = &*std::min_element(wallTapSteps_.begin(), wallTapSteps_.end(),
                              [](const WallTapStep& a, const WallTapStep& b) { return a.order < b.order; });
  }
  wallTapQueued_ += (kind != WallTapStep::Kind::Free) - (slot->kind != WallTapStep::Kind::Free);
  slot->kind = kind;
  slot->order = ++wallTapOrder_;
  slot->afterFrame = time.frameCount;
  slot->due = nextFrame ? time.time : time.time + seconds;
  wallTapSoonest_ = std::min(wallTapSoonest_, slot->due);
  StartWallTapSteps();
}

void GameManager::StartWallTapSteps() {
  if (wallTapStepsRunning_) return;
  wallTapStepsRunning_ = true;
  start(RunWallTapSteps());
}

// Runs every due step each frame, oldest first; steps queued meanwhile wait for a later frame.
Sequence GameManager::RunWallTapSteps() {
  for (;;) {
    co_await Wait::NextFrame();
    const Time& time = world().time();
    if (wallTapQueued_ == 0 || time.time < wallTapSoonest_) continue;
    while (wallTapQueued_ > 0) {
      WallTapStep* next = nullptr;
      for (std::size_t i = 0; i < wallTapUsed_; ++i)
        if (WallTapStep& s = wallTapSteps_[i]; s.kind != WallTapStep::Kind::Free &&
                                               time.frameCount > s.afterFrame && time.time >= s.due &&
                                               (!next || s.order < next->order))
          next = &s;
      if (!next) break;
      const WallTapStep::Kind kind = next->kind;
      next->kind = WallTapStep::Kind::Free;
      --wallTapQueued_;
      switch (kind) {
        case WallTapStep::Kind::BannerIn:
          if (wallTapAnim) wallTapAnim->Play("WallTapZoneIn");
          QueueWallTapStep(WallTapStep::Kind::BannerOut, false, 1);
          break;
        case WallTapStep::Kind::BannerOut:
          WallTapZoneOut();
          break;
        case WallTapStep::Kind::BannerHide:
          show(wallTapPanel, false);
          if (wallTapText) wallTapText->text.assign(kWallTapZoneText);
          break;
        case WallTapStep::Kind::HideTimer:
          show(wallTapMask, false);
          if (wallTapTimerText) wallTapTimerText->text.assign(1, '0');
          isWallTapStage = false;
          startWallTapTimer = false;
          wallTapTime = 0;
          break;
        case WallTapStep::Kind::Free:
          break;
      }
    }
    wallTapSoonest_ = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < wallTapUsed_; ++i)
      if (const WallTapStep& s = wallTapSteps_[i]; s.kind != WallTapStep::Kind::Free)
        wallTapSoonest_ = std::min(wallTapSoonest_, s.due);
  }
}

// ---- race counting ----------------------------------------------------------------------------

void GameManager::TempCar() {
  // A damaged saved count at the integer limit stays there rather than wrapping negative.
  if (raceCount < std::numeric_limits<int>::max()) ++raceCount;
  world().store().setInt(keys::kRaceCount, raceCount);
  const int loan = world().store().getInt(keys::kTemporaryGift);
  if (loan == 0 || loan == 2) WriteQuestProgress();  // an absent key reads as 0
  LendOrEndTemporaryCar();
}

bool GameManager::IsRatePromptDue() const {
  Store& store = world().store();
  const bool rateOpen = !store.hasKey(keys::kRate) || store.getInt(keys::kRate) == 9;
  return rateOpen && raceCount >= 15 && raceCount % 3 == 0 && internetConnected;
}

}  // namespace brak
