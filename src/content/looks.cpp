// The looks: each scene's sky, fog and light (kLooks, one row per level, and the menus' look),
// and the road theme that a road template's name gives.
#include <optional>
#include <string_view>
#include <utility>

#include "content/mesh_builder.h"
#include "content/meshes.h"
#include "core/level_info.h"

namespace brak::content {

// Reduces a template name to its theme word and looks that up by exact, case-sensitive match. For
// example "road/desert-2" loses "road/", is cut at the dash to "desert", and gives
// RoadTheme::Desert.
RoadTheme roadThemeOf(std::string_view name) {
  static constexpr std::pair<std::string_view, RoadTheme> kNames[] = {{"city", RoadTheme::City},
                                                                      {"farm", RoadTheme::Farm},
                                                                      {"desert", RoadTheme::Desert},
                                                                      {"warzone", RoadTheme::Warzone},
                                                                      {"rally", RoadTheme::Rally},
                                                                      {"beach", RoadTheme::Beach},
                                                                      {"wasteland", RoadTheme::Wasteland},
                                                                      {"mountain", RoadTheme::Mountain},
                                                                      {"port", RoadTheme::Port},
                                                                      {"winter", RoadTheme::Winter},
                                                                      {"rocks", RoadTheme::Rocks},
                                                                      {"circuit", RoadTheme::Circuit},
                                                                      {"surf", RoadTheme::Surf}};
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test; 5 is the length of "road/". A name without the prefix goes on unchanged.
  if (name.rfind("road/", 0) == 0) name.remove_prefix(5);
  const auto dash = name.find('-');
  // With no dash, `dash` is npos and substr keeps the whole rest, so "road/city" still gives
  // "city".
  const std::string_view theme = name.substr(0, dash);
  for (const auto& [n, t] : kNames)
    if (n == theme) return t;
  // An unknown or empty theme word ends here too, so a caller can't tell it from a real "city".
  return RoadTheme::City;
}

namespace {

// The look of `level` in the table keyed by the level; the menus' look for none, or for a level
// the table lacks (`found` says which).
SceneLook lookOfLevel(std::optional<Levels> level, bool* found) {
  using meshkit::hex;
  // The arguments are positional and several share a type, so a swapped pair still compiles: three
  // sky and fog colours, the fog's start before its end, then the sun's direction and colour and
  // the ambient light. The direction is stored as given, not normalised: {0.4, -1, -0.5} is about
  // 1.19 long.
  auto look = [](std::uint32_t top, std::uint32_t horizon, std::uint32_t fog, float fogStart, float fogEnd,
                 Vec3 sunDir, std::uint32_t sun, std::uint32_t ambient) {
    SceneLook l;
    l.skyTop = hex(top);
    l.horizon = hex(horizon);
    l.fog = hex(fog);
    l.fogStart = fogStart;
    l.fogEnd = fogEnd;
    l.sunDirection = sunDir;
    l.sun = hex(sun);
    l.ambient = hex(ambient);
    return l;
  };
  struct Entry {
    Levels level;
    SceneLook look;
  };
  using L = Levels;
  // Built once, on the first call. Rows are found by their level, so their order is free, but a
  // second row for the same level would never be reached.
  static const Entry kLooks[] = {
      {L::City, look(0x3a7bd5, 0xbfe0f5, 0xc4dcec, 40, 150, {0.4f, -1, -0.5f}, 0xfff4e0, 0x6a7080)},
      {L::Bridge, look(0x5b86a8, 0xd6e4ee, 0xcfdde8, 30, 140, {-0.3f, -0.8f, -0.6f}, 0xfff0d8, 0x707888)},
      {L::Farmland, look(0x4aa3df, 0xf3efc9, 0xe8e6c6, 45, 150, {0.5f, -1, -0.3f}, 0xfff1c8, 0x707a60)},
      {L::Touge, look(0x3b2a5a, 0xf39c5a, 0xd8866a, 30, 140, {-0.6f, -0.35f, -0.8f}, 0xffb070, 0x5a4a6a)},
      {L::Wardesert, look(0x8a7a5a, 0xd8b27a, 0xc9a46e, 20, 120, {0.3f, -0.7f, -0.5f}, 0xffd8a0, 0x6a5a48)},
      {L::Zombieland, look(0x141e18, 0x4a5a48, 0x3c4a3e, 10, 100, {0.2f, -1, 0.4f}, 0x9fb59a, 0x3a4a40)},
      {L::Desert, look(0x2f8fd8, 0xf5dfa8, 0xf0d8a8, 50, 150, {0.2f, -1, -0.2f}, 0xfff0c0, 0x7a6a58)},
      {L::Rally, look(0x6f7f8a, 0xbcc3c4, 0xaeb6b6, 25, 130, {0.4f, -1, -0.4f}, 0xe8e8e0, 0x6a7070)},
      {L::Port, look(0x4f6d8a, 0xb8c8d6, 0xa9bac9, 30, 140, {-0.5f, -0.9f, -0.4f}, 0xf0f0f0, 0x687480)},
      {L::AuBeach, look(0x1eb4e6, 0xc8f2f4, 0xc8eef0, 50, 150, {0.3f, -1, -0.6f}, 0xffffe8, 0x78888a)},
      {L::RusWinter, look(0x9aa8b4, 0xe6ecf0, 0xe2e8ec, 15, 110, {0.3f, -0.8f, -0.5f}, 0xf4f8ff, 0x8a96a2)},
      {L::SurfSpot, look(0x2a5a9a, 0xffc98a, 0xf3c49a, 40, 150, {-0.7f, -0.4f, -0.6f}, 0xffc890, 0x70687a)},
      {L::Formula1, look(0x1f6fc8, 0xd8ecf8, 0xd0e4f2, 50, 150, {0.5f, -1, -0.3f}, 0xffffff, 0x707880)},
      {L::SkyRocks, look(0x5a3a8a, 0xf3a6c8, 0xe0a0c0, 30, 140, {0.6f, -0.6f, -0.6f}, 0xffd0e0, 0x6a5a7a)},
  };
  // Cleared before the search, so that the flag is also set when no row matches.
  if (found) *found = false;
  // An empty optional equals no level, so a scene without a level falls through to the menus' look
  // with no check of its own.
  for (const auto& e : kLooks)
    if (e.level == level) {
      if (found) *found = true;
      return e.look;
    }
  return look(0x1d2b53, 0x5a6fa8, 0x5a6fa8, 40, 150, {0.3f, -1, -0.5f}, 0xfff4e0, 0x707890);  // menus
}

}  // namespace

// Passing no flag means that a level missing from the table quietly gets the menus' look;
// levelHasLook tells the two apart.
SceneLook lookForScene(std::string_view scene) { return lookOfLevel(levelFromName(scene), nullptr); }

// Runs the same search as lookForScene and keeps only the flag, so the answer can't drift from the
// look that a scene gets.
bool levelHasLook(Levels level) {
  bool found = false;
  lookOfLevel(level, &found);
  return found;
}

}  // namespace brak::content
