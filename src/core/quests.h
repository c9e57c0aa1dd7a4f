// The quests: the quest record, one row per quest type and per task sentence, the reader of
// data/quests.json, and the rules shared by every screen that hands a car its quest (the run, the
// main menu, the car carousel and the new-car reveal): which quest a car gets, and what the saved
// state says about the quest a car holds.
#pragma once

// Index: records / quest-type and sentence rows, with their check / the quest file / selection.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/loaded.h"
#include "core/types.h"

namespace brak {

class Store;
class Random;

// --- records ---

enum class QuestDuration : int { OneRun = 0, Sum = 1 };

// Which task sentence describes a quest; "AAA" stands for the target, underscores for blanks.
// Each has a row in questTexts(), in this order.
enum class QuestText : int {
  Get_AAA_scores = 0,
  Gain_scores = 1,
  Make_AAA_walltaps = 2,
  Make_AAA_three_sixty_turns = 3,
  Hit_AAA_balls = 4,
  Watch_AAA_Ads = 5,
  Watch_an_ad = 6,
};

// One quest, as authored with the game.
struct QuestInfo {
  // What is counted. There is no value 0; each type has a row in questTypes(), in this order.
  enum class Type : int { Turn360 = 1, WallTap = 2, Ball = 3, Scores = 4, Ads = 5 };

  QuestText questText = QuestText::Get_AAA_scores;
  QuestDuration questDuration = QuestDuration::OneRun;
  Type type = Type::Scores;
  std::int32_t targetAmount = 0;
  std::int32_t reward = 0;
  std::vector<bool> carRefers;  // by car index: the cars that can be given this quest
  // The quest's asset name: the quest tag of every saved key that names this quest.
  std::string tag;

  bool refersTo(int carIndex) const {
    return carIndex >= 0 && carIndex < static_cast<int>(carRefers.size()) &&
           carRefers[static_cast<std::size_t>(carIndex)];
  }
};

// --- quest-type and sentence rows ---

// How a quest type's progress grows in a run.
enum class QuestCounting : int {
  Steps,     // a step for each event the run reports (a turn, a wall tap, a ball hit), saved at its end
  RunScore,  // the run's score, added at its end
  // A step for each rewarded video, saved at once: the video is watched on the finish panel,
  // after the end of the run was saved.
  Videos,
};

// One quest type. What the run does on a reported step (its sound, the exhaust flames) differs in
// kind and is the one switch on the type in GameManager::IncreaseQuest.
struct QuestTypeRow {
  QuestInfo::Type type = QuestInfo::Type::Scores;
  std::string_view name{};             // "type" in quests.json
  std::string_view traceName{};        // run.quest.type in the headless trace
  std::string_view labelKey{};         // localisation key of the start screen's label naming what is counted
  std::span<const QuestText> texts{};  // the task sentences that may describe it
  // The track feature every car given the quest must have, and what a car without it lacks (for
  // the loader's message); null and empty when any car will do.
  bool LevelSettings::*carNeeds = nullptr;
  std::string_view carLacks{};
  QuestCounting counting = QuestCounting::Steps;
};

// One task sentence.
struct QuestTextRow {
  QuestText text = QuestText::Get_AAA_scores;
  // "questText" in quests.json, and the sentence itself where it has no key.
  std::string_view name{};
  // Localisation key of the finish panel's sentence; empty: the sentence is its name, shown
  // through the label's own key.
  std::string_view sentenceKey{};
  // The one targetAmount the sentence fits and what it reads as ("Watch an ad" is one video); 0
  // and empty where any target fits.
  int onlyTarget = 0;
  std::string_view onlyTargetMeans{};
};

// The game's rows, in enum order.
std::span<const QuestTypeRow> questTypes();
std::span<const QuestTextRow> questTexts();
// The row of a type or a sentence; null for a value without one (every quest the loader gives
// has both).
const QuestTypeRow* findQuestType(QuestInfo::Type type);
const QuestTextRow* findQuestText(QuestText text);
// The sentence's name; empty for a value without a row.
std::string_view questTextName(QuestText text);

// What is wrong with a table of rows: the row at fault (-1 for none) and what it lacks. The
// game's own tables are checked at compile time; the loader and the run rely on what it checks.
struct QuestRowFault {
  int row = -1;
  bool sentenceRow = false;  // the row is one of `texts`, not of `types`
  std::string_view what{};
  constexpr explicit operator bool() const { return row >= 0; }
};

constexpr QuestRowFault questRowFault(std::span<const QuestTypeRow> types,
                                      std::span<const QuestTextRow> texts) {
  auto typeFault = [](std::size_t i, std::string_view what) {
    return QuestRowFault{static_cast<int>(i), false, what};
  };
  auto textFault = [](std::size_t i, std::string_view what) {
    return QuestRowFault{static_cast<int>(i), true, what};
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const QuestTextRow& t = texts[i];
    // The loader reads a sentence by its position, and the run looks its row up by the value.
    if (static_cast<std::size_t>(t.text) != i) return textFault(i, "is out of order: row i holds sentence i");
    if (t.name.empty()) return textFault(i, "has no name");
    if (t.onlyTarget < 0) return textFault(i, "has a negative only target");
    if ((t.onlyTarget > 0) != !t.onlyTargetMeans.empty())
      return textFault(i, "has an only target without what it reads as, or the other way round");
    for (std::size_t k = 0; k < i; ++k)
      if (texts[k].name == t.name) return textFault(i, "repeats the name of an earlier sentence");
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    const QuestTypeRow& r = types[i];
    // The type values start at 1: row i holds type i + 1.
    if (static_cast<std::size_t>(r.type) != i + 1)
      return typeFault(i, "is out of order: row i holds type i + 1");
    if (r.name.empty()) return typeFault(i, "has no name");
    if (r.traceName.empty()) return typeFault(i, "has no trace name");
    if (r.labelKey.empty()) return typeFault(i, "has no label key");
    if (r.texts.empty()) return typeFault(i, "allows no task sentence");
    for (QuestText t : r.texts) {
      if (static_cast<std::size_t>(t) >= texts.size()) return typeFault(i, "allows a sentence without a row");
    }
    if ((r.carNeeds != nullptr) != !r.carLacks.empty())
      return typeFault(i, "names a car feature without what a car lacks, or the other way round");
    for (std::size_t k = 0; k < i; ++k) {
      if (types[k].name == r.name) return typeFault(i, "repeats the name of an earlier type");
      if (types[k].traceName == r.traceName) return typeFault(i, "repeats the trace name of an earlier type");
    }
  }
  // A sentence describes exactly one type: the loader would refuse one that no type allows, and
  // the sentence would not say what is counted if two did.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    int allowedBy = 0;
    for (const QuestTypeRow& r : types)
      for (QuestText t : r.texts) allowedBy += static_cast<std::size_t>(t) == i ? 1 : 0;
    if (allowedBy == 0) return textFault(i, "is allowed by no type");
    if (allowedBy > 1) return textFault(i, "is allowed by more than one type");
  }
  return {};
}

// --- the quest file ---

// `source` is the file name used in messages; carCount sizes every quest's carRefers and bounds
// its car indices.
Loaded<std::vector<QuestInfo>> parseQuests(std::string_view jsonText, std::string_view source, int carCount);
Loaded<std::vector<QuestInfo>> loadQuests(const std::filesystem::path& path, int carCount);

// Checks that every quest can be done on every car it refers to, by its type's carNeeds (turn-360
// quests need turn-360 pickups on the car's track, ball quests its pillar slalom). `cars` is the
// catalogue in car order. Empty text when all fit.
std::string checkQuestsFitCars(const std::vector<QuestInfo>& quests, const std::vector<LevelSettings>& cars,
                               std::string_view source);

// quests.json (every field required; unknown fields are refused)
//   { "quests": [ { "tag": text of letters, digits and '_' (unique; part of saved keys),
//                   "type": a type's name (or its number, 1 up),
//                   "questDuration": "OneRun"|"Sum" (or 0..1),
//                   "questText": a sentence's name (or its number, 0 up) that the type allows,
//                   "targetAmount": int >= 1 (the sentence's only target where it has one),
//                   "reward": int >= 0 (coins),
//                   "cars": "all" | [car index, ...] }, ... ] }
// Every car needs at least 5 quests: the first five quests handed out go in list order through
// a car's available quests.

// --- selection ---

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
