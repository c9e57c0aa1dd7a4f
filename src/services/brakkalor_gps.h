// The leaderboard identifiers of the 14 levels. The leaderboard service issues them; these
// defaults are the identifiers the desktop's local leaderboard keeps, and a platform build may
// replace them from its configuration before the first level loads.
#pragma once

#include <string>

#include "core/types.h"

namespace brak {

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

// The leaderboard of a level.
inline const std::string& leaderboardOf(Levels level) {
  switch (level) {
    case Levels::City:
      return BrakkalorGPS::leaderboard_city_level;
    case Levels::Bridge:
      return BrakkalorGPS::leaderboard_bridge_level;
    case Levels::Farmland:
      return BrakkalorGPS::leaderboard_farmland_level;
    case Levels::Touge:
      return BrakkalorGPS::leaderboard_touge_level;
    case Levels::Wardesert:
      return BrakkalorGPS::leaderboard_wardesert_level;
    case Levels::Zombieland:
      return BrakkalorGPS::leaderboard_zombieland_level;
    case Levels::Desert:
      return BrakkalorGPS::leaderboard_desert_level;
    case Levels::Rally:
      return BrakkalorGPS::leaderboard_rally_level;
    case Levels::Port:
      return BrakkalorGPS::leaderboard_port_level;
    case Levels::AuBeach:
      return BrakkalorGPS::leaderboard_beach_level;
    case Levels::RusWinter:
      return BrakkalorGPS::leaderboard_winter_level;
    case Levels::SurfSpot:
      return BrakkalorGPS::leaderboard_surfer_level;
    case Levels::Formula1:
      return BrakkalorGPS::leaderboard_monzo_level;
    case Levels::SkyRocks:
      return BrakkalorGPS::leaderboard_sky_rocks_level;
  }
  return BrakkalorGPS::leaderboard_city_level;
}

}  // namespace brak
