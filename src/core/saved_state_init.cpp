#include "core/saved_state_init.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/keys.h"
#include "platform/log.h"

namespace brak {
namespace {

// Races between two temporary-gift offers: 6 while some epic car was never lent, 18 after that.
constexpr std::int64_t kTempGiftGap = 6;
constexpr std::int64_t kTempGiftGapAllShown = 18;

// A corrupt race count near the 32-bit limit must not overflow when the gap is added.
std::int32_t saturated(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool endTemporaryGiftLoan(Store& store) {
  if (store.getInt(keys::kTemporaryGift) != 1) return false;
  store.setInt(keys::kTemporaryGift, 0);
  const bool allShown = store.hasKey(keys::kAllTempCarShown) && store.getInt(keys::kAllTempCarShown) == 1;
  const std::int64_t gap = allShown ? kTempGiftGapAllShown : kTempGiftGap;
  store.setInt(keys::kTemporaryGiftRaceCount, saturated(store.getInt(keys::kRaceCount) + gap));
  return true;
}

void runFirstLaunchInit(Store& store, const Catalogue& catalogue) {
  const std::vector<LevelSettings>& cars = catalogue.cars;

  // A store that was never initialised: lock every car but the first, zero the best scores.
  if (!store.hasKey(keys::kGameStartedFirstTime)) {
    for (std::size_t i = 1; i < cars.size(); ++i) store.setInt(keys::carUnlock(cars[i].carName), 0);
    for (int l = 0; l < kLevelCount; ++l) store.setInt(keys::bestScore(static_cast<Levels>(l)), 0);
    if (cars.empty()) {
      logLine("first launch: the catalogue holds no car, so no starting car was unlocked");
    } else {
      store.setInt(keys::carUnlock(cars[0].carName), 1);
    }
    store.setInt(keys::kGameStartedFirstTime, 1);
  }

  // "Current Car" must name an unlocked car. An index outside the catalogue (a corrupt
  // or older save) is treated as naming a locked car rather than read past the end.
  if (!store.hasKey(keys::kCurrentCar)) store.setInt(keys::kCurrentCar, 0);
  const std::int32_t current = store.getInt(keys::kCurrentCar);
  const bool inRange = current >= 0 && static_cast<std::size_t>(current) < cars.size();
  if (!inRange) {
    logLine("saved state: \"Current Car\" is " + std::to_string(current) + " but the catalogue has " +
            std::to_string(cars.size()) + " cars; back to car 0");
  }
  if (!inRange || store.getInt(keys::carUnlock(cars[static_cast<std::size_t>(current)].carName)) == 0) {
    store.setInt(keys::kCurrentCar, 0);
  }

  // A temporary gift car still lent means the player left a run for the menu: end the loan.
  if (!store.hasKey(keys::kTemporaryGift)) store.setInt(keys::kTemporaryGift, 0);
  endTemporaryGiftLoan(store);

  // The count of quests handed out in list order starts at 0; an existing count is kept.
  if (!store.hasKey(keys::kFirstQuests)) store.setInt(keys::kFirstQuests, 0);
}

void setFirstStart(Store& store, int carsLength, const std::vector<QuestInfo>& quests,
                   const std::vector<LevelSettings>& cars) {
  // carsLength is an editor value; it must not reach past the catalogue it counts.
  std::size_t resetCars = carsLength > 0 ? static_cast<std::size_t>(carsLength) : 0;
  if (resetCars > cars.size()) {
    logLine("first-start reset: carsLength " + std::to_string(carsLength) + " exceeds the " +
            std::to_string(cars.size()) + " cars of the catalogue; resetting those only");
    resetCars = cars.size();
  }

  store.deleteKey(keys::kLastEnter);
  store.deleteKey(keys::kFirstGiftTime);

  store.setInt(keys::kGiftCount, 0);
  store.setInt(keys::kHasMagnet, 0);
  store.setInt(keys::kHasShield, 0);
  store.setInt(keys::kAllTempCarShown, 0);
  store.setInt(keys::kTutorialWallTapCount, 0);
  store.setInt(keys::kTemporaryGiftRaceCount, static_cast<std::int32_t>(kTempGiftGap));
  store.setInt(keys::kTemporaryGift, 0);
  store.setInt(keys::kRaceCount, 0);
  store.setInt(keys::kGameStartedFirstTime, 1);
  store.setInt(keys::kShownFirstTutorial, 0);
  store.setInt(keys::kShown360Tutorial, 0);
  store.setInt(keys::kShownWallTapTutorial, 0);
  store.setInt(keys::kShownZombieTutorial, 0);
  store.setInt(keys::kFirstLaunchCoinReward, 0);
  store.setInt(keys::kCoins, 0);
  store.setInt(keys::kAdsShownCount, 0);
  store.setInt(keys::kTempMagnet, 0);
  store.setInt(keys::kRaceCountOnStartMagnetReward, 0);
  store.setInt(keys::kTempShield, 0);
  store.setInt(keys::kRaceCountOnStartShieldReward, 0);

  // Car 0 is never locked nor lent, so it is left out.
  for (std::size_t i = 1; i < resetCars; ++i) {
    store.setInt(keys::carUnlock(cars[i].carName), 0);
    store.setInt(keys::shownTempCar(cars[i].carName), 0);
  }

  for (int l = 0; l < kLevelCount; ++l) store.setInt(keys::bestScore(static_cast<Levels>(l)), 0);

  if (cars.empty()) {
    logLine("first-start reset: the catalogue holds no car, so no starting car was unlocked");
  } else {
    store.setInt(keys::carUnlock(cars[0].carName), 1);
  }
  store.setInt(keys::kCurrentCar, 0);
  store.setInt(keys::kRate, 0);
  store.setInt(keys::kFirstQuests, 0);

  // Per car and quest, in that nesting. "Has Quest" is thus written once per quest: redundant but
  // harmless, and it keeps the reset's sequence of writes the documented one.
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const int car = static_cast<int>(i);
    for (const QuestInfo& q : quests) {
      store.setInt(keys::carHasQuest(car), 0);
      store.setInt(keys::questBeaten(q.tag), 0);
      store.setInt(keys::carQuestCurrent(car, q.tag), 0);
    }
  }

  store.save();
}

int resetProgress(Store& store, const Catalogue& catalogue, const std::vector<QuestInfo>& quests) {
  int deleted = 0;
  auto drop = [&](std::string_view key) {
    if (!store.hasKey(key)) return;
    store.deleteKey(key);
    ++deleted;
  };
  for (std::string_view key : {keys::kCoins,
                               keys::kCurrentCar,
                               keys::kAdsShownCount,
                               keys::kHasMagnet,
                               keys::kHasShield,
                               keys::kRollCount,
                               keys::kCommonCarRollCount,
                               keys::kRareCarRollCount,
                               keys::kEpicCarRollCount,
                               keys::kRouletteType,
                               keys::kRollCar,
                               keys::kNew,
                               keys::kRaceCount,
                               keys::kCurrentQuest,
                               keys::kFirstQuests,
                               keys::kGiftCount,
                               keys::kFirstGiftTime,
                               keys::kFirstLaunchCoinReward,
                               keys::kTemporaryGift,
                               keys::kTemporaryGiftRaceCount,
                               keys::kTempCar,
                               keys::kAllTempCarShown,
                               keys::kTempShield,
                               keys::kRaceCountOnStartShieldReward,
                               keys::kTempMagnet,
                               keys::kRaceCountOnStartMagnetReward,
                               keys::kRate,
                               keys::kGameStartedFirstTime,
                               keys::kShownFirstTutorial,
                               keys::kShown360Tutorial,
                               keys::kShownWallTapTutorial,
                               keys::kShownZombieTutorial,
                               keys::kTutorialWallTapCount,
                               keys::kLastEnter})
    drop(key);
  for (const LevelSettings& car : catalogue.cars) {
    drop(keys::carUnlock(car.carName));
    drop(keys::shownTempCar(car.carName));
  }
  for (int l = 0; l < kLevelCount; ++l) drop(keys::bestScore(static_cast<Levels>(l)));
  for (const QuestInfo& q : quests) drop(keys::questBeaten(q.tag));
  for (int car = 0; car < catalogue.size(); ++car) {
    drop(keys::carHasQuest(car));
    drop(keys::carSetQuest(car));
    for (const QuestInfo& q : quests) drop(keys::carQuestCurrent(car, q.tag));
  }
  store.save();
  logLine("saved state: the progress was reset (" + std::to_string(deleted) + " keys deleted)");
  return deleted;
}

}  // namespace brak
