// The leaderboard identifiers of the 14 levels. The leaderboard service issues them; these
// defaults are the identifiers the desktop's local leaderboard keeps, and a platform build may
// replace them from its configuration before the first level loads.
#pragma once

#include <string>

namespace brak {

// Keeps one changeable identifier string per level and maps a level to its string. The strings are
// inline statics, so the whole program shares one copy of each, and leaderboardOf hands out a
// reference to that copy, not a snapshot. An identifier assigned here is therefore what the next
// lookup returns, while a std::string copied from an earlier lookup keeps the old text.
struct BrakkalorGPS {
  static inline std::string leaderboard_farmland_level = "leaderboard_farmland_level";
  static inline std::string leaderboard_sky_rocks_level = "leaderboard_sky_rocks_level";
  static inline std::string leaderboard_touge_level = "leaderboard_touge_level";
  static inline std::string leaderboard_zombieland_level = "leaderboard_zombieland_level";
  static inline std::string leaderboard_desert_level = "leaderboard_desert_level";
  static inline std::string leaderboard_wardesert_level = "leaderboard_wardesert_level";
  static inline std::string leaderboard_beach_level = "leaderboard_beach_level";
  static inline std::string leaderboard_port_level = "leaderboard_port_level";
  static inline std::string leaderboard_monzo_level = "leaderboard_monzo_level";
  static inline std::string leaderboard_city_level = "leaderboard_city_level";
  static inline std::string leaderboard_bridge_level = "leaderboard_bridge_level";
  static inline std::string leaderboard_rally_level = "leaderboard_rally_level";
  static inline std::string leaderboard_surfer_level = "leaderboard_surfer_level";
  static inline std::string leaderboard_winter_level = "leaderboard_winter_level";
};

}  // namespace brak
