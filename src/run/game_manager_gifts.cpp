// GameManager, the rewards around a run: the two free coin gifts with the countdown between them,
// the video and rate prizes of the finish panel, and the epic cars lent for three races.
//
// Sections: scene start / free gifts / video and rate prizes / lent cars.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "core/keys.h"
#include "core/saved_state_init.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/owned_callback.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "run/run_links.h"
#include "run/shown.h"
#include "services/scene_fader.h"
#include "services/time_scale_independent_wait.h"

namespace brak {

using runui::show;

namespace {

constexpr int kFreeGiftCoins = 100;
constexpr int kVideoCoins = 20;
constexpr int kLoanRaces = 3;  // a lent car is driven for this many races

// "First Gift Time": decimal digits of an unsigned 64-bit count, nothing else.
bool parseTicks(const std::string& text, std::uint64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The end check refuses text with anything after the digits: "123x" parses as 123 but stops at
  // the x. In that case out is already overwritten although the result is false, so a caller must
  // replace the value, as LoadGiftState does.
  return ec == std::errc() && ptr == end;
}

// Hours as many digits as needed, then two-digit minutes and seconds: "0:03:59".
std::string clockText(int hours, int minutes, int seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", hours, minutes, seconds);
  return buf;
}

}  // namespace

// ---- scene start ------------------------------------------------------------------------------

void GameManager::LoadGiftState() {
  Store& store = world().store();
  if (store.hasKey(keys::kGiftCount)) {
    giftCount = store.getInt(keys::kGiftCount);
    // Only a count of exactly 1 needs the time, because the countdown runs between the first and
    // the second gift. With any other count the && stops before the stored text is read.
    if (giftCount == 1 && !parseTicks(store.getString(keys::kFirstGiftTime), firstGiftTime)) {
      // The first gift was counted but its time never made it (the game stopped during its
      // count-up): it counts as given now, so that the second one comes four minutes on.
      logLine("GameManager: \"First Gift Time\" is missing or unreadable; the first gift counts from now");
      firstGiftTime = static_cast<std::uint64_t>(world().clock().now());
      store.setString(keys::kFirstGiftTime, std::to_string(firstGiftTime));
    }
  } else {
    giftCount = 0;
    store.setInt(keys::kGiftCount, 0);
  }
  if (store.hasKey(keys::kTemporaryGiftRaceCount)) {
    temporaryGiftRaceCount = store.getInt(keys::kTemporaryGiftRaceCount);
  } else {
    // Without a saved value the first loan is offered once raceCount reaches 6.
    // LendOrEndTemporaryCar compares against this number, and EndGiftCar later saves a new one.
    temporaryGiftRaceCount = 6;
    store.setInt(keys::kTemporaryGiftRaceCount, 6);
  }
}

// Each button is cleared before it is subscribed, so one press runs one handler even if this is
// called again. The handlers read members such as questReward at the press, not at binding time.
void GameManager::BindPrizeButtons() {
  if (freeGiftButton) {
    freeGiftButton->onClick.clear();
    freeGiftButton->onClick.subscribe([this] { FreeGift(kFreeGiftCoins, true); });
  }
  if (completeQuestRewardButton) {
    completeQuestRewardButton->onClick.clear();
    completeQuestRewardButton->onClick.subscribe([this] { QuestReward(questReward); });
  }
  if (adsButton) {
    adsButton->onClick.clear();
    adsButton->onClick.subscribe([this] { ShowAds(); });
  }
  if (rateUsButton) {
    rateUsButton->onClick.clear();
    rateUsButton->onClick.subscribe([this] { RateUs(); });
  }
}

// ---- free gifts -------------------------------------------------------------------------------

void GameManager::FreeGift(int giftAmount, bool firstLaunchGift) {
  // A second press before the panel is gone must not pay twice.
  if (freeGiftButton) {
    freeGiftButton->interactable = false;
    freeGiftButton->setEnabled(false);
  }
  show(freeGiftPanel, false);
  runlink::PlayButtonSound(resultButtonSound);
  start(Gift(giftAmount, firstLaunchGift));
}

// The new balance and count are saved before the first wait, so leaving the scene during the
// count-up costs the player nothing. What follows only animates the display, apart from the very
// first gift, which also stores its time and changes scene.
Sequence GameManager::Gift(int giftAmount, bool firstLaunchGift) {
  Store& store = world().store();
  // The sum is taken in 64 bits and capped, because adding two ints near the limit would overflow.
  const long long sum = static_cast<long long>(coins) + giftAmount;
  const int target =
      sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
  store.setInt(keys::kCoins, target);
  if (giftCount < std::numeric_limits<int>::max()) ++giftCount;
  store.setInt(keys::kGiftCount, giftCount);
  // Each step covers a growing share of the distance still left, not of the whole, so the number
  // speeds up and then settles. From 0 to 100 it shows 0, 2, 5, 10 and so on, the fraction being
  // cut each time. The loop lasts about a second.
  for (float ratio = 0; ratio <= 1; ratio += 0.02f) {
    const float c = static_cast<float>(coins);
    coins = static_cast<int>(c + (static_cast<float>(target) - c) * ratio);
    if (coinText) coinText->text = std::to_string(coins);
    // Crash leaves the time scale at 0 behind the finish panel, so a wait in scaled time would not
    // end there.
    co_await TimeScaleIndependentWait::WaitForRealSeconds(0.02f);
  }
  coins = target;  // the display ends on the saved balance
  if (coinText) coinText->text = std::to_string(coins);
  co_await TimeScaleIndependentWait::WaitForRealSeconds(0.3f);
  if (giftCount == 1 && firstLaunchGift) {
    // The very first gift: the new player spends it on a first spin at once.
    store.setString(keys::kFirstGiftTime, std::to_string(static_cast<std::uint64_t>(world().clock().now())));
    store.setInt(keys::kFirstLaunchCoinReward, 1);
    world().setTimeScale(1);
    ChangeScene(world(), SceneChange::LevelFirstFreeGift);
  }
}

// Returns the seconds left until the second gift, zero or negative once it is due. Clock ticks are
// divided by 10000 to give milliseconds. With msToSecondGift at 240000 and 600000000 ticks
// elapsed, 60000 ms have passed and 180 seconds remain.
float GameManager::UpdateTimer() {
  // Unsigned on purpose: a clock set back before the first gift wraps to a huge elapsed time, so
  // the gift is due at once rather than days away.
  const std::uint64_t now = static_cast<std::uint64_t>(world().clock().now());
  const std::uint64_t elapsedMs = (now - firstGiftTime) / 10000;
  // Both sides become double before the subtraction, so a wait that is already over gives a
  // negative number instead of wrapping round.
  const double left = (static_cast<double>(msToSecondGift) - static_cast<double>(elapsedMs)) / 1000.0;
  return static_cast<float>(left);
}

void GameManager::ShowSecondGiftCountdown() {
  show(freeGiftTimerText, true);
  show(freeGiftButton, false);
  start(RewardTimer());
}

// The time left is worked out from the clock on each pass, so late wake-ups add no drift and the
// wait only sets how often the text refreshes. If the gift is already due, the loop ends before
// any wait and the button replaces the text at once.
Sequence GameManager::RewardTimer() {
  for (;;) {
    secondsLeft = UpdateTimer();
    if (secondsLeft <= 0) break;
    // Fractions are cut, so 239.7 seconds read "0:03:59" and the last second reads "0:00:00".
    const int total = static_cast<int>(secondsLeft);
    const int hours = total / 3600;
    const int rest = total - hours * 3600;
    timerString = clockText(hours, rest / 60, rest % 60);
    if (freeGiftTimerText) freeGiftTimerText->text = timerString;
    co_await TimeScaleIndependentWait::WaitForRealSeconds(0.02f);
  }
  show(freeGiftTimerText, false);
  show(freeGiftButton, true);
}

// ---- video and rate prizes --------------------------------------------------------------------

void GameManager::ShowAds() {
  runlink::PlayButtonSound(resultButtonSound);
  logLine("看视频获得==============================2");
  // The press itself pays nothing. The coins, the video count and the quest progress all come from
  // HandleShowResult, when the callback runs.
  runlink::PlayAdsVideo(OwnedAction(*this, [this] { HandleShowResult(); }));
}

void GameManager::HandleShowResult() {
  show(adsPanel, false);
  logLine("Video completed - Offer a reward to the player");
  start(Gift(kVideoCoins));
  if (adsShownCount < std::numeric_limits<int>::max()) ++adsShownCount;
  world().store().setInt(keys::kAdsShownCount, adsShownCount);
  if (currentQuest && currentQuest->type == QuestInfo::Type::Ads) IncreaseQuest(QuestInfo::Type::Ads);
}

void GameManager::RateUs() {
  runlink::PlayButtonSound(resultButtonSound);
  show(RateUsPanel, false);
  world().store().setInt(keys::kRate, 1);
}

// ---- lent cars --------------------------------------------------------------------------------

void GameManager::LendOrEndTemporaryCar() {
  // The stored loan state steers this method: 0 or 2 means a car may be offered, 1 means one is
  // lent, and 3, written below when no epic car is left to lend, matches neither branch and so
  // ends the offers.
  Store& store = world().store();
  const int loan = store.getInt(keys::kTemporaryGift);
  if (loan == 0 || loan == 2) {
    logLine(std::to_string(raceCount));
    // The size check protects the reads of carGroupCount[1] and [2], which bound the epic cars:
    // the first index is included, the second is not.
    if (raceCount < temporaryGiftRaceCount || !carsSO || carGroupCount.size() < 3) return;
    epicPossibleCount.clear();
    const int firstEpic = carGroupCount[1];
    // Collects the epic cars that are still locked. With bounds 5 and 8 it looks at cars 5, 6 and
    // 7, and inserting at the front leaves them as 7, 6, 5; the order does not matter to a random
    // draw.
    for (int i = firstEpic; i < carGroupCount[2] && i < carsSO->size(); ++i)
      if (store.getInt(keys::carUnlock(carsSO->cars[static_cast<std::size_t>(i)].carName)) != 1)
        epicPossibleCount.insert(epicPossibleCount.begin(), i);
    if (epicPossibleCount.empty()) {
      store.setInt(keys::kTemporaryGift, 3);
      return;
    }
    show(questFinishPanel, false);
    for (Button* b : finishButtons) show(b, false);

    auto lentBefore = [&](int car) {
      return store.getInt(keys::shownTempCar(carsSO->cars[static_cast<std::size_t>(car)].carName)) != 0;
    };
    const int n = static_cast<int>(epicPossibleCount.size());
    auto draw = [&] { return epicPossibleCount[static_cast<std::size_t>(world().random().range(0, n))]; };
    int lent = -1;
    const bool firstLocked =
        firstEpic < carsSO->size() &&
        store.getInt(keys::carUnlock(carsSO->cars[static_cast<std::size_t>(firstEpic)].carName)) != 1;
    // The first epic car has priority while it is locked and has not been lent; only after that
    // does chance decide.
    if (firstLocked && !lentBefore(firstEpic)) {
      lent = firstEpic;
    } else {
      // At most n draws are made and a car may come up more than once, so the loop ends even when
      // each candidate has been lent before.
      for (int k = 0; k < n && lent < 0; ++k) {
        const int pick = draw();
        if (!lentBefore(pick)) lent = pick;
      }
      if (lent < 0) {
        // This flag lengthens the pause after a loan from 6 races to 18 in EndGiftCar. The car
        // drawn next may be one that was lent earlier.
        store.setInt(keys::kAllTempCarShown, 1);
        lent = draw();
      }
    }
    // The car is saved before the state becomes 1, because OnSceneStart and RestartLevel take
    // kTempCar as the car to drive as soon as they see that state. TempGiftCar also reads it back
    // from the store.
    store.setInt(keys::kTempCar, lent);
    store.setInt(keys::shownTempCar(carsSO->cars[static_cast<std::size_t>(lent)].carName), 1);
    store.setInt(keys::kTemporaryGift, 1);
    TempGiftCar();
  } else if (loan == 1 && static_cast<long long>(raceCount) >=
                              static_cast<long long>(temporaryGiftRaceCount) + kLoanRaces) {
    for (Button* b : finishButtons) show(b, false);
    EndGiftCar();
  }
}

// Sprites are matched to cars by index; a car beyond the list leaves them all hidden.
void GameManager::ShowTempCarPicture(int car) {
  for (std::size_t i = 0; i < tempGiftCarSprites.size(); ++i)
    show(tempGiftCarSprites[i], static_cast<int>(i) == car);
  show(tempGiftCarStage, true);
  show(tempGiftCarImage, true);
}

void GameManager::HideTempGiftPanel() {
  show(tempGiftCarPanel, false);
  show(tempGiftCarStage, false);  // its camera draws only while the picture shows
}

// Goes back to the finish panel and undoes what the offer had hidden. It writes nothing to the
// loan keys itself, so while the state is 1 RestartLevel still picks the lent car.
void GameManager::CloseTempGiftPanel() {
  HideTempGiftPanel();
  for (Button* b : finishButtons) show(b, true);
  show(finishScoreText, true);
  show(newHighscoreText, newBestShown_);
  // Crash skips the finish content while an offer is due, so it is filled here. The flag keeps it
  // to one run: a second would shuffle the panels again and append the same cars to unlockedCars.
  if (!finishContentShown_) FinishPanelContent();
}

void GameManager::ShowTempGiftPanel(const std::string& tutorialText) {
  show(tempGiftCarPanel, true);
  if (tempGiftCarText) tempGiftCarText->text = tutorialText;
  show(pauseButton, false);
  show(finishScoreText, false);
  show(newHighscoreText, false);
}

void GameManager::TempGiftCar() {
  Store& store = world().store();
  const int car = store.getInt(keys::kTempCar);
  if (!carsSO || car < 0 || car >= carsSO->size()) {
    logLine("GameManager: lent car " + std::to_string(car) + " is not in the catalogue");
    return;
  }
  const LevelSettings& rec = carsSO->cars[static_cast<std::size_t>(car)];
  if (localizeOkGiftCarText) localizeOkGiftCarText->setKey("tryNow");
  if (tempGiftCarTitle) tempGiftCarTitle->setKey("tempCarOffer");
  ShowTempCarPicture(car);
  ShowTempGiftPanel(carsSO->displayNames.size() > static_cast<std::size_t>(car)
                        ? carsSO->displayNames[static_cast<std::size_t>(car)]
                        : rec.carName);
  // BackKey tries "later" before the cross, so which of the two is shown decides what the back key
  // presses.
  show(laterButton, false);
  if (closeGiftCarButton) {
    show(closeGiftCarButton, true);
    closeGiftCarButton->onClick.clear();
    closeGiftCarButton->onClick.subscribe([this] {
      runlink::PlayButtonSound(resultButtonSound);
      CloseTempGiftPanel();
    });
  }
  if (!okGiftCarButton) return;
  okGiftCarButton->onClick.clear();
  okGiftCarButton->onClick.subscribe([this, car] {
    Store& s = world().store();
    // Checked at the press rather than when the panel opens, since the handler outlives this call.
    if (s.getInt(keys::kTemporaryGift) != 1 || raceCount != temporaryGiftRaceCount) {
      CloseTempGiftPanel();  // no loan to start from this race: the finish panel stays usable
      return;
    }
    HideTempGiftPanel();
    const LevelSettings& lentCar = carsSO->cars[static_cast<std::size_t>(car)];
    if (lentCar.level.empty()) {
      logLine("GameManager: lent car " + lentCar.carName + " has no level");
      return;
    }
    SelectQuest(car);
    const int n = static_cast<int>(lentCar.level.size());
    // Picks among the first three levels at most: five levels give index 0 to 2, two give 0 or 1,
    // and a single level needs no draw.
    const int index = n == 1 ? 0 : world().random().range(0, n < 3 ? n : 3);
    world().setTimeScale(1);
    runlink::FadeIntoLevel(world(), lentCar.fadePanel,
                           levelName(lentCar.level[static_cast<std::size_t>(index)]), true);
  });
}

void GameManager::EndGiftCar() {
  Store& store = world().store();
  const int car = store.getInt(keys::kTempCar);
  if (carsSO && car >= 0 && car < carsSO->size()) {
    ShowTempCarPicture(car);
    ShowTempGiftPanel(carsSO->displayNames.size() > static_cast<std::size_t>(car)
                          ? carsSO->displayNames[static_cast<std::size_t>(car)]
                          : carsSO->cars[static_cast<std::size_t>(car)].carName);
  } else {
    // With no valid car the panel still opens, with empty text, so that the end of the loan can be
    // answered.
    ShowTempGiftPanel({});
  }
  if (localizeOkGiftCarText) localizeOkGiftCarText->setKey("getIt");
  if (tempGiftCarTitle) tempGiftCarTitle->setKey("tempCarEnd");
  show(laterButton, true);
  show(closeGiftCarButton, false);  // "later" is this panel's way out
  // Evaluated at the press: true only at exactly three races after the start of the loan. Neither
  // handler below writes the loan state itself.
  auto due = [this] {
    return static_cast<long long>(raceCount) == static_cast<long long>(temporaryGiftRaceCount) + kLoanRaces;
  };
  if (okGiftCarButton) {
    okGiftCarButton->onClick.clear();
    okGiftCarButton->onClick.subscribe([this, due] {
      runlink::PlayButtonSound(gotItTutorialSound);
      HideTempGiftPanel();
      // The next offer is scheduled only when the connectivity probe succeeded. Offline, the saved
      // race number stays as it is and the scene changes all the same.
      if (internetConnected) {
        if (!due()) return;
        Store& s = world().store();
        // Counted from the stored race count: at race 9 the next offer comes at race 15, or at
        // race 27 once the flag is set.
        const int gap = s.hasKey(keys::kAllTempCarShown) && s.getInt(keys::kAllTempCarShown) == 1 ? 18 : 6;
        const long long next = static_cast<long long>(s.getInt(keys::kRaceCount)) + gap;
        s.setInt(keys::kTemporaryGiftRaceCount, next > std::numeric_limits<int>::max()
                                                    ? std::numeric_limits<int>::max()
                                                    : static_cast<int>(next));
      }
      world().setTimeScale(1);
      ChangeScene(world(), SceneChange::LevelTempCarEndBackground, {}, loadingPanel);
    });
  }
  if (laterButton) {
    laterButton->onClick.clear();
    laterButton->onClick.subscribe([this, due] {
      runlink::PlayButtonSound(gotItTutorialSound);
      HideTempGiftPanel();
      if (!due()) return;
      world().setTimeScale(1);
      ChangeScene(world(), SceneChange::LevelTempCarEndDirect);
    });
  }
}

int GameManager::loanState() const { return world().store().getInt(keys::kTemporaryGift); }
// Meaningful only while loanState is 1; otherwise the store may still hold the car of an earlier
// loan.
int GameManager::lentCar() const { return world().store().getInt(keys::kTempCar); }

// RandomLevel leaves a loan behind as every menu does.
void GameManager::EndTemporaryCar() { endTemporaryGiftLoan(world().store()); }

}  // namespace brak
