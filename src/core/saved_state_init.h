// The operations that shape a whole saved state: the first-launch initialisation the main menu
// runs each time it is created, the first-start reset that puts the store back into the state
// of a new player, and the player's reset of their progress from the settings screen.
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

// Ends a running loan ("TemporaryGift" 1) as every screen does that leaves it behind: writes
// "TemporaryGift" 0 and schedules the next loan 6 races on, or 18 once every epic car has been
// lent ("AllTempCarShown" 1). Returns false, writing nothing, when no loan runs.
bool endTemporaryGiftLoan(Store& store);

// The first-start reset (wrapped by the FirstLaunchScript behaviour): resets coins, tutorials,
// gifts, unlocks of cars 1 to carsLength - 1, best scores and the quest progress of every car of
// `cars` on every quest of `quests`, then saves the store. It leaves the roulette keys,
// "Current Quest", the "Set Quest" keys, "TempCar", "Quality", "Mute" and "Hardness" alone.
void setFirstStart(Store& store, int carsLength, const std::vector<QuestInfo>& quests,
                   const std::vector<LevelSettings>& cars);

// The player's "Reset progress": deletes every progress key (coins, the cars owned and lent, best
// scores, quests, gifts, tutorials shown, race and roulette counts, the first-launch mark) of the
// cars of `catalogue`, the quests of `quests` and every level, so that the next main menu writes
// the starting state as on a first launch. The settings, the language and the key bindings stay.
// Returns the number of keys deleted.
int resetProgress(Store& store, const Catalogue& catalogue, const std::vector<QuestInfo>& quests);

}  // namespace brak
