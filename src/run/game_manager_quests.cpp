// GameManager, the car's quest during a run: the quest block of the start screen, counting the
// steps, the quest prize of the finish panel with its task sentence, and collecting the reward.
//
// Sections: selection / scene start / counting / finish panel / reward.
#include <limits>
#include <string>

#include "core/keys.h"
#include "core/quests.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "run/run_links.h"
#include "run/shown.h"
#include "services/time_scale_independent_wait.h"

namespace brak {

using runui::show;

namespace {

std::string progressText(int progress, int target) {
  return std::to_string(progress) + "/" + std::to_string(target);
}

// The quest's type counts its progress that way.
bool countsIn(const QuestInfo* quest, QuestCounting counting) {
  const QuestTypeRow* type = quest ? findQuestType(quest->type) : nullptr;
  return type && type->counting == counting;
}

const std::vector<QuestInfo>& noQuests() {
  static const std::vector<QuestInfo> none;
  return none;
}

}  // namespace

// ---- selection --------------------------------------------------------------------------------

void GameManager::SelectQuest(int index) {
  QuestBook{quests ? *quests : noQuests(), world().store(), world().random(), firstQuests}.SelectQuest(index);
}

void GameManager::RandomizeQuest(int carIndex) {
  QuestBook{quests ? *quests : noQuests(), world().store(), world().random(), firstQuests}.RandomizeQuest(
      carIndex);
}

// ---- scene start ------------------------------------------------------------------------------

void GameManager::SetUpQuestPanel() {
  Store& store = world().store();
  hasQuestKey_ = keys::carHasQuest(currentCar);
  currentQuest = quests ? activeQuest(*quests, store, currentCar) : nullptr;
  questProgressKey_ = currentQuest ? keys::carQuestCurrent(currentCar, currentQuest->tag) : std::string();
  if (!currentQuest) {
    show(questPanel, false);
    return;
  }
  const QuestInfo& q = *currentQuest;
  show(questPanel, true);
  currentQuestScore = store.getInt(questProgressKey_);
  isBeaten = false;
  std::string shown;
  if (q.questDuration == QuestDuration::Sum) {
    shown = progressText(currentQuestScore, q.targetAmount);
  } else if (currentQuestScore < q.targetAmount) {
    // A one-run quest starts again from nothing in every run.
    currentQuestScore = 0;
    shown = progressText(0, q.targetAmount);
  } else {
    // Reached in an earlier run; the reward is still to be collected.
    shown = progressText(q.targetAmount, q.targetAmount);
    isBeaten = true;
  }
  if (questStartScoreText) questStartScoreText->text = shown;
  const QuestTypeRow* type = findQuestType(q.type);
  if (localizeCurrentQuestType && type) localizeCurrentQuestType->setKey(type->labelKey);
  if (questDurationText)
    questDurationText->setKey(q.questDuration == QuestDuration::Sum ? "inTotal" : "inOneRun");
  questReward = q.reward;
}

// ---- counting ---------------------------------------------------------------------------------

bool GameManager::HasActiveQuest() const { return currentQuest && world().store().getInt(hasQuestKey_) == 1; }

void GameManager::IncreaseQuest(QuestInfo::Type type) {
  Store& store = world().store();
  if (store.getInt(hasQuestKey_) != 1) return;
  if (currentQuest && type == currentQuest->type && currentQuestScore < currentQuest->targetAmount)
    ++currentQuestScore;
  // What the player hears and sees of a step, whichever quest the car holds.
  switch (type) {
    case QuestInfo::Type::Turn360:
      runlink::PlayButtonSound(pickupSound(PickupKind::Turn360));
      ActivateExhaustFlames();
      break;
    case QuestInfo::Type::Ball:
      runlink::PlayButtonSound(ballHitSound);
      break;
    case QuestInfo::Type::WallTap:
    case QuestInfo::Type::Scores:
    case QuestInfo::Type::Ads:
      break;
  }
  if (countsIn(currentQuest, QuestCounting::Videos)) {
    store.setInt(questProgressKey_, currentQuestScore);
    ShowQuestFinishLines();
  }
}

// The end-of-run write, before the finish panel is built. A one-run quest already reached keeps
// its reached progress: this run's count starts from nothing and would otherwise overwrite it,
// and the reward would be gone one run later without ever having been collected.
void GameManager::WriteQuestProgress() {
  if (!HasActiveQuest()) return;
  const int progress = isBeaten ? currentQuest->targetAmount : currentQuestScore;
  world().store().setInt(questProgressKey_, progress);
}

// ---- finish panel -----------------------------------------------------------------------------

bool GameManager::FillQuestFinishPanel() {
  if (!HasActiveQuest()) return false;
  const QuestInfo& q = *currentQuest;
  show(questFinishPanel, true);
  start(LocalizeQuestText());
  if (countsIn(&q, QuestCounting::RunScore)) currentQuestScore += score;
  if (q.questDuration == QuestDuration::Sum || currentQuestScore >= q.targetAmount)
    world().store().setInt(questProgressKey_, currentQuestScore);
  if (isBeaten) currentQuestScore = q.targetAmount;
  ShowQuestFinishLines();
  return true;
}

void GameManager::ShowQuestFinishLines() {
  if (!currentQuest) return;
  const int target = currentQuest->targetAmount;
  if (currentQuestScore < target) {
    if (finishQuestScoreText) finishQuestScoreText->text = progressText(currentQuestScore, target);
    show(finishQuestScoreText, true);
    show(completeQuestRewardButton, false);
  } else {
    show(finishQuestScoreText, false);
    if (questRewardCoinsText) questRewardCoinsText->text = "+" + std::to_string(questReward);
    show(completeQuestRewardButton, true);
  }
}

Sequence GameManager::LocalizeQuestText() {
  if (!currentQuest || !finishQuestType) co_return;
  const int target = currentQuest->targetAmount;
  const QuestTextRow* text = findQuestText(currentQuest->questText);
  if (text && !text->sentenceKey.empty()) {
    if (localizeFinishQuestType) localizeFinishQuestType->setKey(text->sentenceKey);
  } else {
    finishQuestType->text = questSentence(std::string(questTextName(currentQuest->questText)), target);
    if (localizeFinishQuestType) localizeFinishQuestType->refresh();
  }
  co_await Wait::NextFrame();
  if (!finishQuestType) co_return;
  finishQuestType->text = questSentence(finishQuestType->text, target);
  finishQuestType->setEnabled(true);
}

// ---- reward -----------------------------------------------------------------------------------

void GameManager::QuestReward(int reward) {
  show(questFinishPanel, false);
  runlink::PlayButtonSound(resultButtonSound);
  Store& store = world().store();
  store.setInt(hasQuestKey_, 0);
  if (currentQuest) store.setInt(keys::questBeaten(currentQuest->tag), 1);
  start(Gift(reward));
}

Sequence GameManager::Gift(int giftAmount) {
  // The balance is saved before the count-up, so leaving the scene meanwhile loses nothing.
  const long long sum = static_cast<long long>(coins) + giftAmount;
  const int target =
      sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
  world().store().setInt(keys::kCoins, target);
  // Each step closes part of what is left, so the count slows as it nears the balance.
  for (float ratio = 0; ratio <= 1; ratio += 0.02f) {
    const float c = static_cast<float>(coins);
    coins = static_cast<int>(c + (static_cast<float>(target) - c) * ratio);
    if (coinText) coinText->text = std::to_string(coins);
    co_await TimeScaleIndependentWait::WaitForRealSeconds(0.02f);
  }
  // The last step falls just short of a ratio of 1; the display ends on the saved balance, so that a
  // later count starts from the coins the player really has.
  coins = target;
  if (coinText) coinText->text = std::to_string(coins);
}

}  // namespace brak
