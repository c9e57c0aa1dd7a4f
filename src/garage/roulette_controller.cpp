// Sections: the draw's rule, creation and scene start, the spin, every frame, leaving.
#include "garage/roulette_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/keys.h"
#include "core/local_text.h"
#include "garage/garage_links.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"
#include "services/scene_fader.h"
#include "ui/press_tween.h"

namespace brak {

namespace {
// The price under the spin button when the player has less: the warning red of the interface.
constexpr Color kShortOfCoinsColour{1, 0.45f, 0.4f, 1};
}  // namespace

// ---- the draw's rule --------------------------------------------------------------------------

int rouletteGroupFor(int a, int commonNum, int rareNum, bool commonLeft, bool rareLeft) {
  // Past this line at least one list has cars, so each fallback below names a group that can be
  // drawn from.
  if (!commonLeft && !rareLeft) return 0;
  // Both limits are inclusive: with 70 and 100, the 71 values from 0 to 70 give common and the 30
  // from 71 to 100 give rare. An empty group hands its share to the other.
  if (a <= commonNum) return commonLeft ? 1 : 2;
  if (a <= rareNum) return rareLeft ? 2 : 1;
  // Past rareNum (only when an editor set it below 100): nothing is picked by the group rule,
  // so the draw falls back to what is left, common first.
  return commonLeft ? 1 : 2;
}

int RouletteController::RouletteGroupOf(int car) const {
  if (car < 1 || car >= epicCount) return -1;
  if (car < commonCount) return car < commonCount - adsCarCount[0] ? 0 : -1;
  if (car < rareCount) return car < rareCount - adsCarCount[1] ? 1 : -1;
  return 2;
}

RouletteOdds RouletteController::Odds() const {
  RouletteOdds odds;
  for (int i = 1; i < epicCount; ++i)
    if (const int g = RouletteGroupOf(i); g >= 0 && isLocked(i)) ++odds.cars[static_cast<std::size_t>(g)];
  if (IsGiftSpin()) {
    odds.percent[2] = 100;  // CreateSpin's gift: always an epic car
    return odds;
  }
  // Every one of the draw's 101 values, through the very rule drawOrdinary uses.
  std::array<int, 3> hits{};
  for (int a = 0; a <= 100; ++a) {
    const int g =
        rouletteGroupFor(a, commonNum, rareNum, !commonPossibleCount.empty(), !rarePossibleCount.empty());
    if (g > 0) ++hits[static_cast<std::size_t>(g - 1)];
  }
  for (std::size_t g = 0; g < 3; ++g) odds.percent[g] = static_cast<float>(hits[g]) * 100.0f / 101.0f;
  return odds;
}

bool RouletteController::IsGiftSpin() const {
  return world().store().getInt(keys::kGameStartedFirstTime) == 1;
}

bool RouletteController::isLocked(int car) const {
  return !carsSO || !garage::isUnlocked(world().store(), *carsSO, car);
}

// ---- creation and scene start ---------------------------------------------------------------

void RouletteController::OnCreate() {
  claimInstance(instance, this);
  Store& store = world().store();
  buttonLength = static_cast<std::int32_t>(carTypes.size());
  if (carTypes.size() >= 2)
    typesDistance = static_cast<std::int32_t>(
        std::fabs(carTypes[1]->anchoredPosition.y - carTypes[0]->anchoredPosition.y));

  if (store.hasKey(keys::kRouletteType) && panel) {
    const int type = store.getInt(keys::kRouletteType);
    const float height = type == 1 ? kCommonHeight : type == 2 ? kRareHeight : type == 3 ? kEpicHeight : -1;
    if (height >= 0) panel->anchoredPosition = {0, height};
  }

  coins = store.getInt(keys::kCoins);
  if (coinText) coinText->text = std::to_string(coins);
  if (coins < kSpinPrice && spinButton) {
    spinButton->interactable = false;
    if (auto* tween = spinButton->gameObject().get<PressTween>()) tween->setEnabled(false);
  }
  // The price the player lacks reads in the warning colour.
  if (coins < kSpinPrice && priceText) priceText->color = kShortOfCoinsColour;
  if (shortOfCoins) shortOfCoins->setActive(false);

  rollCount = store.getInt(keys::kRollCount);
  commonCarRollCount = store.getInt(keys::kCommonCarRollCount);
  rareCarRollCount = store.getInt(keys::kRareCarRollCount);
  epicCarRollCount = store.getInt(keys::kEpicCarRollCount);
}

// BuildCandidates tests rollCount, which OnCreate loads, so the lists must not be built earlier.
void RouletteController::OnSceneStart() { BuildCandidates(); }

void RouletteController::BuildCandidates() {
  commonPossibleCount.clear();
  rarePossibleCount.clear();
  for (int i = 1; i < epicCount; ++i) {
    if (!(rollCount > repeatCarNumber || isLocked(i))) continue;
    const int group = RouletteGroupOf(i);
    if (group == 0)
      commonPossibleCount.push_back(i);
    else if (group == 1)
      rarePossibleCount.push_back(i);
  }
  rareNum = 100;
  if (commonPossibleCount.empty() && rarePossibleCount.empty()) {
    if (spinButton) spinButton->gameObject().setActive(false);
    if (allUnlockedText) allUnlockedText->gameObject().setActive(true);
  }
  showOdds();
}

void RouletteController::showOdds() {
  const RouletteOdds odds = Odds();
  for (std::size_t g = 0; g < 3; ++g) {
    if (Label* l = chanceTexts[g]) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%.1f%%", static_cast<double>(odds.percent[g]));
      l->text = buf;
    }
    if (Label* l = carsLeftTexts[g]) l->text = std::to_string(odds.cars[g]);
  }
}

// ---- the spin -------------------------------------------------------------------------------

void RouletteController::CreateSpin() {
  // The spin button is hidden when nothing can be won; a spin asked for anyway takes no coins.
  if (!IsGiftSpin() && commonPossibleCount.empty() && rarePossibleCount.empty()) {
    logLine("roulette: no car left to draw; no spin");
    return;
  }
  // Without the price nothing is spun and no coin is taken.
  if (SayShortOfCoins()) return;
  garage::PlaySound(startSpinSound);
  if (spinButton) spinButton->interactable = false;

  Store& store = world().store();
  coins -= kSpinPrice;
  if (coinText) coinText->text = std::to_string(coins);
  store.setInt(keys::kCoins, coins);
  world().setTimeScale(1);

  if (panel) panel->anchoredPosition = {0, kRareHeight};
  ++rollCount;

  if (IsGiftSpin()) {
    targetPanelPosition = kEpicTarget;
    carType = 3;
    // Video epic cars count here: the gift may be any epic car the player lacks.
    for (int tries = 0; tries < epicCount - rareCount; ++tries) {
      rollCarNum = world().random().range(rareCount, epicCount);
      if (isLocked(rollCarNum)) {
        correctCar = true;
        break;
      }
    }
    if (!correctCar) rollCarNum = world().random().range(rareCount, epicCount);
    logLine("Gift Spin");
    store.setInt(keys::kGameStartedFirstTime, 0);
  } else {
    drawOrdinary();
  }

  isSpin = true;
  store.setInt(keys::kRouletteType, carType);
  store.setInt(keys::kRollCar, rollCarNum);
  if (!isLocked(rollCarNum)) {
    store.setInt(keys::kNew, 0);
  } else {
    if (carsSO) garage::unlock(store, *carsSO, rollCarNum);
    store.setInt(keys::kNew, 1);
  }
  store.setInt(keys::kRollCount, rollCount);
  start(DisablePressAnimation());
}

void RouletteController::drawOrdinary() {
  const int a = world().random().range(0, 101);
  const int group =
      rouletteGroupFor(a, commonNum, rareNum, !commonPossibleCount.empty(), !rarePossibleCount.empty());
  pick(group);
  logLine(std::to_string(a) + " " + std::to_string(static_cast<int>(targetPanelPosition)) + " " +
          std::to_string(rollCarNum));
}

void RouletteController::pick(int group) {
  Store& store = world().store();
  // CreateSpin draws only while a list has candidates, so the rule always names one.
  if (group == 0) return;
  const std::vector<std::int32_t>& list = group == 1 ? commonPossibleCount : rarePossibleCount;
  targetPanelPosition = group == 1 ? kCommonTarget : kRareTarget;
  carType = group;
  // The index needs a list with at least one entry, which rouletteGroupFor ensures by naming only
  // groups that have candidates.
  rollCarNum = list[static_cast<std::size_t>(world().random().range(0, static_cast<int>(list.size())))];
  if (group == 1)
    store.setInt(keys::kCommonCarRollCount, ++commonCarRollCount);
  else
    store.setInt(keys::kRareCarRollCount, ++rareCarRollCount);
}

bool RouletteController::SayShortOfCoins() {
  if (coins >= kSpinPrice) return false;
  // While a spin runs the balance is already paid down; the note is not what the press meant.
  if (isSpin) return true;
  if (shortOfCoinsText) {
    shortOfCoinsText->refresh();  // the current language's text, then the price in it
    shortOfCoinsText->text = withNumber(shortOfCoinsText->text, kSpinPrice);
  }
  if (shortOfCoins) shortOfCoins->setActive(true);
  if (shortOfCoinsHide_) stop(shortOfCoinsHide_);
  shortOfCoinsHide_ = start(HideShortOfCoins());
  return true;
}

Sequence RouletteController::HideShortOfCoins() {
  co_await Wait::RealSeconds(kShortOfCoinsSeconds);
  if (shortOfCoins) shortOfCoins->setActive(false);
  shortOfCoinsHide_ = {};
}

bool SpinPriceCheck::OnPointerClick(const PointerEvent&) {
  const Button* spin = gameObject().get<Button>();
  if (RouletteController* r = RouletteController::instance.get(); r && spin && !spin->interactable)
    r->SayShortOfCoins();
  return false;  // the button itself takes the click
}

Sequence RouletteController::DisablePressAnimation() {
  co_await Wait::Seconds(2);
  if (spinButton)
    if (auto* tween = spinButton->gameObject().get<PressTween>()) tween->setEnabled(false);
}

// ---- every frame ------------------------------------------------------------------------------

void RouletteController::OnFrame() {
  if (world().input().getKeyDown(Key::Escape)) BackToMenu();

  // The labels repeat endlessly: one that leaves the band around the centre mark goes round to
  // its other end (the band is measured in world units, the move in interface pixels).
  if (center && buttonLength > 0) {
    const float c = center->screenRect().center().y / pixelsPerWorldUnit;
    // Moving a label by one whole loop keeps the spacing even: six labels 189 apart move 1134
    // pixels. The loop must fit in the band's 10 units, 1280 pixels at 128 per unit, or a moved
    // label lands beyond the other end and is sent back next frame.
    const float period = static_cast<float>(buttonLength * typesDistance);
    for (Label* l : carTypes) {
      const float d = c - l->screenRect().center().y / pixelsPerWorldUnit;
      if (d < -4)
        l->anchoredPosition.y -= period;
      else if (d > 6)
        l->anchoredPosition.y += period;
    }
  }

  if (isSpin && panel) {
    // Each frame covers a share of the remaining way equal to its length in seconds, so the strip
    // starts fast and slows down. From 189 to 15119 it needs about 7 seconds to come within 15
    // pixels. The clamp stops a long frame from overshooting.
    const float t = std::clamp(world().time().deltaTime, 0.0f, 1.0f);
    panel->anchoredPosition.x += (0 - panel->anchoredPosition.x) * t;
    panel->anchoredPosition.y += (targetPanelPosition - panel->anchoredPosition.y) * t;
    if (std::fabs(targetPanelPosition - panel->anchoredPosition.y) < 15) {
      logLine(std::to_string(panel->anchoredPosition.y) + " " +
              std::to_string(static_cast<int>(targetPanelPosition)));
      // Cleared first so that later frames do not ask for the reveal again.
      isSpin = false;
      ChangeScene(world(), SceneChange::RouletteWon);
    }
  }
}

// ---- leaving --------------------------------------------------------------------------------

void RouletteController::BackToMenu() {
  garage::StopLevelMusic();
  garage::PlaySound(backSound);
  // Leaving during a spin skips only the reveal: CreateSpin has already saved the coins, the car
  // and the counters.
  ChangeScene(world(), SceneChange::RouletteBack, {}, loadingPanel);
}

}  // namespace brak
