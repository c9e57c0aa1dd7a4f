// The game's shared enumerations and records: menu pages, engine sounds, the quest record and
// the car record, with the levels (core/level_info.h). A level's or page's name is the name of
// its scene.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/level_info.h"

namespace brak {

enum class Menus : int {
  MainMenu = 0,
  Settings = 1,
  Cars = 2,
  Roulette = 3,
  RouletteNewCar = 4,
  Credits = 5
};
inline constexpr int kMenuCount = 6;
inline constexpr std::array<std::string_view, kMenuCount> kMenuNames = {
    "MainMenu", "Settings", "Cars", "Roulette", "RouletteNewCar", "Credits"};
constexpr std::string_view menuName(Menus m) { return kMenuNames[static_cast<int>(m)]; }

// Selects the engine sounds of a car.
enum class EngineType : int { L4 = 0, L6 = 1, V8 = 2 };

enum class QuestDuration : int { OneRun = 0, Sum = 1 };

// Which task sentence describes a quest; "AAA" stands for the target, underscores for blanks.
enum class QuestText : int {
  Get_AAA_scores = 0,
  Gain_scores = 1,
  Make_AAA_walltaps = 2,
  Make_AAA_three_sixty_turns = 3,
  Hit_AAA_balls = 4,
  Watch_AAA_Ads = 5,
  Watch_an_ad = 6,
};
inline constexpr int kQuestTextCount = 7;
inline constexpr std::array<std::string_view, kQuestTextCount> kQuestTextNames = {
    "Get_AAA_scores", "Gain_scores",   "Make_AAA_walltaps", "Make_AAA_three_sixty_turns",
    "Hit_AAA_balls",  "Watch_AAA_Ads", "Watch_an_ad"};
constexpr std::string_view questTextName(QuestText t) { return kQuestTextNames[static_cast<int>(t)]; }

// One quest, as authored with the game.
struct QuestInfo {
  // What is counted. There is no value 0.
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

// One car of the catalogue, with the look of the tracks it drives on. Templates are named;
// the content layer registers a template under each name.
struct LevelSettings {
  std::string carName;
  std::string carTemplate;
  std::vector<std::string> roads;
  std::vector<std::string> obstacles;
  std::string pillarLeft;
  std::string pillarRight;
  std::string fadePanel;
  std::string turn360;
  std::string shield;
  std::string hideObstaclesPowerUp;
  bool has360 = false;
  bool hasJymkhana = false;
  bool hasShield = false;
  bool hasHiding = false;
  std::vector<Levels> level;
};

}  // namespace brak
