// The player's settings that more than one part of the game reads: the music and effects volumes
// (percent) and whether a window opens full screen. Absent keys read as their defaults, so that
// a first launch writes none of them.
#pragma once

#include <string_view>

namespace brak {

class Store;

inline constexpr int kFullVolume = 100;  // percent, the default of both volumes

// A volume key's value in percent: absent reads as 100; a stored value outside 0 to 100 reads as
// the nearest end, with one log line naming the key.
int savedVolume(Store& store, std::string_view key);
// The gain (0 to 1) that a volume in percent gives its outputs.
inline float volumeGain(int percent) {
  return static_cast<float>(percent < 0 ? 0 : percent > kFullVolume ? kFullVolume : percent) / kFullVolume;
}

// Only 1 is full screen: absent or any other value is a window.
bool savedFullscreen(Store& store);

}  // namespace brak
