// GameManager, the stages of a run beyond the lifecycle: the wall-tap stage (timer, banner,
// bonus), the tutorial panel, and the steps that the quest and gift work fills in later.
//
// Sections: wall-tap stage / tutorials / quests and gifts (seams).
#include <cmath>
#include <string>

#include "core/keys.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "run/run_links.h"

namespace brak {

namespace {
inline constexpr const char* kWallTapZoneText = "Wall Tap Zone!";
inline constexpr const char* kPerfectText = "Perfect!";
inline constexpr const char* kTryAgainText = "Try again later!";

void show(GameObject* o, bool on) {
  if (o) o->setActive(on);
}
template <class B>
void show(B* b, bool on) {
  if (b) b->gameObject().setActive(on);
}
}  // namespace

// ---- wall-tap stage ---------------------------------------------------------------------------

void GameManager::StartWallTapTimer() {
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
  start(WallTapIn());
}

void GameManager::WallTapZoneOut() { start(WallTapOut()); }

void GameManager::FinishWallTap(const std::string& text) {
  startWallTapTimer = false;
  if (wallTapText) wallTapText->text = text;
  start(WallTapIn());
  if (wallTapTimer) wallTapTimer->fillAmount = 0;
  start(HideTimer());
  if (isWallTapStageFinished) IncScoreAnim(wallTapScore, defaultIncScorePanelPosition);
}

Sequence GameManager::HideTimer() {
  co_await Wait::Seconds(0.5f);
  show(wallTapMask, false);
  if (wallTapTimerText) wallTapTimerText->text.assign(1, '0');  // assign(): g++ 12 warns falsely on = "0"
  isWallTapStage = false;
  startWallTapTimer = false;
  wallTapTime = 0;
}

Sequence GameManager::WallTapIn() {
  if (world().store().getInt(keys::kGameStartedFirstTime) == 1 && !isShownWallTapTutorial) {
    // The first zone a new player meets shows the wall-tap tutorial instead of the banner.
    isShownWallTapTutorial = true;
    SetThirdTutorial();
    co_return;
  }
  show(wallTapPanel, true);
  if (wallTapText) {
    const std::string& t = wallTapText->text;
    wallTapText->localizeKey = t == kPerfectText    ? "perfect"
                               : t == kTryAgainText ? "tryAgain"
                                                    : "walltapZone";
  }
  co_await Wait::NextFrame();
  if (wallTapAnim) wallTapAnim->Play("WallTapZoneIn");
  co_await Wait::Seconds(1);
  WallTapZoneOut();
}

Sequence GameManager::WallTapOut() {
  if (wallTapAnim) wallTapAnim->Play("WallTapZoneOut");
  co_await Wait::Seconds(1);
  show(wallTapPanel, false);
  if (wallTapText) wallTapText->text = kWallTapZoneText;
}

// ---- tutorials --------------------------------------------------------------------------------

void GameManager::LoadTutorialFlags() {
  Store& store = world().store();
  isShownWallTapTutorial = store.getInt(keys::kShownWallTapTutorial) == 1;
  isShownZombielandTutorial = store.getInt(keys::kShownZombieTutorial) == 1;
}

void GameManager::ShowTutorial(const std::string& text) {
  runlink::PauseEngineSound();
  if (tutorialText) {
    if (text == firstTutorialText)
      tutorialText->localizeKey = "tutorial1";
    else if (text == secondTutorialText)
      tutorialText->localizeKey = "tutorial2";
    else if (text == thirdTutorialText)
      tutorialText->localizeKey = "tutorial3";
    else if (text == zombieTutorial)
      tutorialText->localizeKey = "tutorialZombie";
    else
      tutorialText->localizeKey.clear();
    tutorialText->text = text;
  }
  show(tutorialPanel, true);
  show(pauseButton, false);
  if (okTutorialButton) {
    okTutorialButton->onClick.clear();
    okTutorialButton->onClick.subscribe([this, text] { OkTutorial(text); });
  } else {
    logLine("GameManager: the tutorial panel has no OK button");
  }
}

void GameManager::OkTutorial(const std::string& text) {
  runlink::PlayButtonSound(gotItTutorialSound);
  runlink::ResumeEngineSound();
  world().setTimeScale(1);
  show(tutorialPanel, false);
  show(pauseButton, true);
  if (!isGameStarted) isGameStarted = true;
  if (text == thirdTutorialText) ShowWallTapTutorial();
}

void GameManager::SetSecondTutorial() {
  world().setTimeScale(0);
  ShowTutorial(secondTutorialText);
  world().store().setInt(keys::kShown360Tutorial, 1);
}

void GameManager::SetThirdTutorial() {
  world().setTimeScale(0);
  ShowTutorial(thirdTutorialText);
  world().store().setInt(keys::kShownWallTapTutorial, 1);
}

// ---- race counting ----------------------------------------------------------------------------

void GameManager::TempCar() {
  ++raceCount;
  world().store().setInt(keys::kRaceCount, raceCount);
  LendOrEndTemporaryCar();
}

bool GameManager::IsRatePromptDue() const {
  Store& store = world().store();
  const bool rateOpen = !store.hasKey(keys::kRate) || store.getInt(keys::kRate) == 9;
  return rateOpen && raceCount >= 15 && raceCount % 3 == 0 && internetConnected;
}

// ---- quests and gifts: seams ------------------------------------------------------------------
// The quest and gift work replaces these bodies. Until then a run has no quest panel, no gift
// or loan state beyond the saved defaults, and no loans.

void GameManager::SetUpQuestPanel() {}
bool GameManager::FillQuestFinishPanel() { return false; }
void GameManager::IncreaseQuest(QuestInfo::Type /*type*/) {}
void GameManager::SelectQuest() {}
void GameManager::LoadGiftState() {}
void GameManager::BindPrizeButtons() {}
void GameManager::ShowSecondGiftCountdown() {}
void GameManager::LendOrEndTemporaryCar() {}
void GameManager::EndTemporaryCar() {}

}  // namespace brak
