// The quest rules shared by every screen that hands a car its quest (the run, the main menu, the
// car carousel and the new-car reveal): which quest a car gets, and what the saved state says
// about the quest a car holds.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

namespace brak {

class Store;
class Random;

// The quest list with the state every selection shares. `firstQuests` is the caller's copy of
// "FirstQuests" (loaded at its scene start); it is counted up and written back here.
struct QuestBook {
  const std::vector<QuestInfo>& quests;
  Store& store;
  Random& random;
  int& firstQuests;

  // Makes car `carIndex`'s quest the current one ("Current Quest"), giving it a new one when it
  // holds none.
  void SelectQuest(int carIndex);
  // Gives the car a new quest: the first five handed out in the whole game go in list order
  // through the car's available quests, later ones at random. With none available, "Current
  // Quest" becomes -1 and the car's keys stay as they were.
  void RandomizeQuest(int carIndex);
};

// The car's active quest, by "Current Quest", when the car holds one ("Car<i>Has Quest" = 1) and
// the saved index names a quest of the list; null otherwise (a bad index is logged).
const QuestInfo* activeQuest(const std::vector<QuestInfo>& quests, Store& store, int carIndex);

// The quest's task sentence from its text in the current language: underscores become blanks
// and every "AAA" the target amount.
std::string questSentence(std::string text, int targetAmount);

}  // namespace brak
