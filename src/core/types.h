// The game's shared enumerations and records: menu pages, engine sounds and the car record,
// with the levels (core/level_info.h). A level's or page's name is the name of its scene. The
// quest records are core/quests.h.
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
