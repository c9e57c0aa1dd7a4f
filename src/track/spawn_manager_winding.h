// The winding mountain and dirt roads of Touge and Rally. The ring holds every road template
// thirteen times and has no wall-tap segment; obstacles, coins and power-ups keep to the lane
// bands, x ranges that follow the drawn road by how far the car is into its segment. Touge
// adds the lone coin; Rally reverses part of the ring, never shows its obstacles and lays no
// coin.
#pragma once

#include "track/spawn_manager_city.h"

namespace brak {

class SpawnManagerWinding : public BehaviourOf<SpawnManagerWinding, SpawnManagerCity> {
 public:
  static constexpr int kWindingCoinCount = 8;  // 0 lone coin, 2 turn-360, 3 pillar, 4 to 7 hiding

  SpawnManagerWinding() { coinSlots_ = kWindingCoinCount; }

  void OnFrame() override;
  void InitRoads() override;
  void CreateAvoidanceObstacles(int count) override;
  void CreateTurn360() override;
  void UpdateTurn360() override;
  void UpdateTurn360Tutorial() override;
  void UpdateLoneCoin() override;
  void RespawnCoinsHiding() override;

  // How far the car is into the segment under it: distance travelled - `begin`.
  float intoSegment() const { return travelled() - begin; }

 protected:
  ObstacleRow freeRow() const override;
  void advanceObstacle() override;
  void coinPlace(Vec3 given, float& x, float& y) override;
  Vec3 pickupPlace() override;
  float bandCoinX();
};

class SpawnManagerTouge : public BehaviourOf<SpawnManagerTouge, SpawnManagerWinding> {
 protected:
  bool showRecycled(const ObstaclePlacement& placement) const override;
};

class SpawnManagerRally : public BehaviourOf<SpawnManagerRally, SpawnManagerWinding> {
 public:
  static constexpr float kRevertOffset = 161.36f;  // a reversed segment's origin lies this further on
  static constexpr int kLastForwardSlot = 6;       // slots above it are reversed
  static constexpr const char* kRevertTag = "Revert";

  SpawnManagerRally() { coinSlots_ = 0; }  // Rally lays no coin

  void OnFrame() override;
  void InitRoads() override;
  void RespawnRoads() override;
  void CheckMagnet() override;

 protected:
  bool showRecycled(const ObstaclePlacement& /*placement*/) const override { return false; }
};

}  // namespace brak
