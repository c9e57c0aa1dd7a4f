// Moves the scenery tiles ahead of the car, without allocating: the passed tile goes to the far
// end of the strip.
#include "track/scenery_strip.h"

#include <algorithm>
#include <cmath>

namespace brak {

void SceneryStrip::OnSceneStart() {
  begin = 0;
  lay();
}

void SceneryStrip::OnFrame() {
  if (!road || tiles.empty()) return;
  const float travelled = road->position().z;
  if (!(travelled > begin + kLeftBehind)) return;
  // Once per tile passed; a jump of more than the whole strip lays it afresh from the car on.
  const float passed = std::floor((travelled - kLeftBehind - begin) / kTileLength) + 1;
  if (passed >= static_cast<float>(tiles.size())) {
    begin += passed * kTileLength;
    lay();
    return;
  }
  for (int i = 0; i < static_cast<int>(passed); ++i) {
    begin += kTileLength;
    std::rotate(tiles.begin(), tiles.begin() + 1, tiles.end());
    tiles.back()->transform().setLocalPosition(
        {0, begin + kTileLength * static_cast<float>(tiles.size() - 1), 0});
  }
}

void SceneryStrip::lay() {
  for (std::size_t i = 0; i < tiles.size(); ++i)
    tiles[i]->transform().setLocalPosition({0, begin + kTileLength * static_cast<float>(i), 0});
}

}  // namespace brak
