// The game's shared enumerations and records: levels, menu pages, engine sounds and the car
// record. A level's or page's name is the name of its scene. The quest records are core/quests.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brak {

enum class Levels : int {
  City = 0,
  Bridge = 1,
  Farmland = 2,
  Touge = 3,
  Wardesert = 4,
  Zombieland = 5,
  Desert = 6,
  Rally = 7,
  Port = 8,
  AuBeach = 9,
  RusWinter = 10,
  SurfSpot = 11,
  Formula1 = 12,
  SkyRocks = 13,
};
inline constexpr int kLevelCount = 14;

inline constexpr std::array<std::string_view, kLevelCount> kLevelNames = {
    "City",  "Bridge", "Farmland", "Touge",     "Wardesert", "Zombieland", "Desert",
    "Rally", "Port",   "AuBeach",  "RusWinter", "SurfSpot",  "Formula1",   "SkyRocks"};

constexpr std::string_view levelName(Levels l) { return kLevelNames[static_cast<int>(l)]; }
// The localisation key of each level's name as the interface shows it, in Levels order.
inline constexpr std::array<std::string_view, kLevelCount> kLevelTitleKeys = {
    "levelCity",       "levelBridge",   "levelFarmland", "levelTouge",   "levelWardesert",
    "levelZombieland", "levelDesert",   "levelRally",    "levelPort",    "levelAuBeach",
    "levelRusWinter",  "levelSurfSpot", "levelFormula1", "levelSkyRocks"};
constexpr std::string_view levelTitleKey(Levels l) { return kLevelTitleKeys[static_cast<int>(l)]; }
std::optional<Levels> levelFromName(std::string_view name);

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
