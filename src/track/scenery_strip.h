// The level's scenery beside the road: a few tiles, each a road segment long, laid one after
// another under the road container and moved ahead of the car as it leaves them, by the rule the
// spawner lays its road segments with. Decoration only: no volume, no random draw, nothing that a
// rule of the game reads.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"
#include "track/spawn_manager_city.h"

namespace brak {

class SceneryStrip : public BehaviourOf<SceneryStrip> {
 public:
  static constexpr float kTileLength = SpawnManagerCity::kRoadLength;  // along the container's y
  // Past a tile's origin, the car has left it (as the spawner's kRoadRespawnOffset).
  static constexpr float kLeftBehind = SpawnManagerCity::kRoadRespawnOffset;

  Transform* road = nullptr;       // scene: the road container (its world z is the distance)
  std::vector<GameObject*> tiles;  // scene: nearest first, at begin, begin + kTileLength, ...
  float begin = 0;                 // local y of the nearest tile's origin

  // Lays the tiles from local y 0 on.
  void OnSceneStart() override;
  void OnFrame() override;

 private:
  void lay();
};

}  // namespace brak
