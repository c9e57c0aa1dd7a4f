// The leaderboard identifiers of the levels. The leaderboard service issues them; each level's
// row (core/level_info.h) holds the identifier the desktop's local leaderboard keeps, and a
// platform build may replace them here from its configuration before the first level loads.
#pragma once

#include <array>
#include <string>

#include "core/types.h"

namespace brak {

struct BrakkalorGPS {
  // By `Levels` value; each starts as its level row's identifier.
  static std::array<std::string, kLevelCount>& leaderboards() {
    static std::array<std::string, kLevelCount> ids = [] {
      std::array<std::string, kLevelCount> out;
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::string(kLevelInfos[i].leaderboard);
      return out;
    }();
    return ids;
  }
};

// The leaderboard of a level; a value outside `Levels` gives City's.
inline const std::string& leaderboardOf(Levels level) {
  const auto i = static_cast<std::size_t>(level);
  auto& ids = BrakkalorGPS::leaderboards();
  return i < ids.size() ? ids[i] : ids[0];
}

}  // namespace brak
