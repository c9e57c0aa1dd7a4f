// The two operations that shape a whole saved state: the first-launch initialisation the main menu
// runs each time it is created, and the first-start reset that puts the store back into the state
// of a new player.
#pragma once

#include <vector>

#include "core/catalogue.h"
#include "core/types.h"
#include "platform/store.h"

namespace brak {

// Run every time the main menu is created, after it has applied "Quality". On a store that was
// never initialised ("GameStartedFirstTime" absent) it locks every car but car 0, zeroes the 14
// best scores and marks the first-time experience pending; on every run it repairs "Current Car"
// (0 when absent, naming a locked car, or out of range), ends a temporary gift car left active by
// leaving a run, and makes sure "TemporaryGift" and "FirstQuests" exist. Writes happen in that order.
void runFirstLaunchInit(Store& store, const Catalogue& catalogue);

// Ends a temporary gift car's loan: "TemporaryGift" = 0 and the next offer is due after
// "RaceCount" plus 18 races once every epic car was lent ("AllTempCarShown" 1), plus 6 before.
// Shared by the first-launch repair and every screen that ends a loan on its way into a run.
void endTemporaryGift(Store& store);

// The first-start reset (wrapped by the FirstLaunchScript behaviour): resets coins, tutorials,
// gifts, unlocks of cars 1 to carsLength - 1, best scores and the quest progress of every car of
// `cars` on every quest of `quests`, then saves the store. It leaves the roulette keys,
// "Current Quest", the "Set Quest" keys, "TempCar", "Quality", "Mute" and "Hardness" alone.
void setFirstStart(Store& store, int carsLength, const std::vector<QuestInfo>& quests,
                   const std::vector<LevelSettings>& cars);

}  // namespace brak
