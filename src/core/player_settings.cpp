/*
 * Reads saved settings and turns absent or out-of-range values into usable ones without writing to
 * the store.
 */
#include "core/player_settings.h"

#include <string>

#include "core/keys.h"
#include "platform/log.h"
#include "platform/store.h"

namespace brak {

int savedVolume(Store& store, std::string_view key) {
  // Asked first because a stored 0 is a real volume, not a missing one.
  if (!store.hasKey(key)) return kFullVolume;
  const int v = store.getInt(key);
  if (v >= 0 && v <= kFullVolume) return v;
  const int kept = v < 0 ? 0 : kFullVolume;
  logLine("settings: the stored " + std::string(key) + " " + std::to_string(v) +
          " is not 0 to 100; it reads as " + std::to_string(kept));
  return kept;
}

bool savedFullscreen(Store& store) { return store.getInt(keys::kFullscreen) == 1; }

}  // namespace brak
