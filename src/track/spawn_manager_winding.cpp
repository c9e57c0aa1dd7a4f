// The winding roads of Touge and Rally: the ring of every road template, the lane bands, the
// coin slots of these levels, and Rally's reversed segments and hidden obstacles.
//
// Sections: the frame loop / the ring / obstacles / coins and pickups / Rally.
#include "track/spawn_manager_winding.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/world.h"
#include "run/game_manager.h"

namespace brak {

// ---- the frame loop -------------------------------------------------------------------------

void SpawnManagerWinding::OnFrame() {
  RotateCoin();
  RespawnRoads();
  if (isAvoidanceLevel)
    RespawnObstacles();
  else
    RespawnObstaclesCollect();
  UpdatePillars();
  // The lone coin comes after the pillar rule and before the turn-360 rule here.
  UpdateLoneCoin();
  UpdateTurn360();
  UpdateTurn360Tutorial();
  UpdatePowerUps();
  UpdateSecretCar();
  if (hasMagnet) Magnet();
}

// ---- the ring -------------------------------------------------------------------------------

void SpawnManagerWinding::InitRoads() {
  roadTemplates.clear();
  roads.clear();
  roadIndexes.clear();
  // Each road template in the build its level row names; a template without one is laid as it is.
  const std::string_view build = levelInfo(tuning.level).templates.roadBuild;
  for (const std::string& name : levelSettings.roads) {
    const Template* t = world().findTemplate(name + std::string(build));
    if (!t) t = findTemplate(name);
    if (t) roadTemplates.push_back(t);
  }
  if (!roadPos) return;
  if (roadTemplates.empty()) {
    logLine("Spawner: the car has no road template; no road is laid");
    return;
  }
  // Every template thirteen times, cycling; no segment is a wall-tap segment.
  const int templates = static_cast<int>(roadTemplates.size());
  const int count = templates * kRoadCount;
  roads.reserve(static_cast<std::size_t>(count));
  roadIndexes.reserve(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    GameObject& segment = spawnOnRoad(*roadTemplates[static_cast<std::size_t>(index % templates)],
                                      {0, static_cast<float>(index) * kRoadLength + begin, 0});
    roads.emplace_back(segment);
    Roads& r = roads.back();
    if (r.leftArrow) r.leftArrow->setActive(false);
    if (r.rightArrow) r.rightArrow->setActive(false);
    roadIndexes.push_back(index);
  }
  roads[0].road->transform().setLocalPosition({0, begin, 0});
  roads[0].road->setActive(true);
  Roads& second = roads[static_cast<std::size_t>(templates)];
  second.road->transform().setLocalPosition({0, begin + kRoadLength, 0});
  second.road->setActive(true);
  currentRoad = 0;
  nextRoad = templates;
}

// ---- obstacles ------------------------------------------------------------------------------

void SpawnManagerWinding::CreateAvoidanceObstacles(int count) {
  // (count) copies of every template in order; the copies of template 0 come first and cycle.
  for (const Template* t : obstacleTemplates)
    for (int i = 0; i < count; ++i) levelObstacles.push_back(&spawnOnRoad(*t, {0, 20, 0}));
}

ObstacleRow SpawnManagerWinding::freeRow() const {
  if (!isAvoidanceLevel) return SpawnManagerCity::freeRow();
  const LaneBand& band = laneBand(intoSegment());
  return {1, 1, -band.obstacleMin, band.obstacleMax};
}

void SpawnManagerWinding::advanceObstacle() {
  // The lone coin counts every recycle that does not wrap round, shown or not.
  const int n = static_cast<int>(obstacles.size());
  if (isAvoidanceLevel && currentObstacle < n - 1) {
    const float coinsBefore = beginCoin;
    SpawnManagerCity::advanceObstacle();
    beginCoin = coinsBefore + 1;
    return;
  }
  SpawnManagerCity::advanceObstacle();
}

// ---- coins and pickups ----------------------------------------------------------------------

float SpawnManagerWinding::bandCoinX() {
  const LaneBand& band = laneBand(intoSegment());
  return world().random().range(band.coinMin, band.coinMax);
}

void SpawnManagerWinding::coinPlace(Vec3 /*given*/, float& x, float& y) {
  // The road winds away from any given spot: coins go where the road is, beyond the far row.
  x = bandCoinX();
  y = beyondFarRow();
}

Vec3 SpawnManagerWinding::pickupPlace() { return {bandCoinX(), beyondFarRow(), kPickupHeight}; }

void SpawnManagerWinding::UpdateLoneCoin() {
  // Slot 0, once more than 14 recycles were counted.
  if (beginCoin <= 14) return;
  RespawnCoin({}, false, 0);
  beginCoin = 0;
}

void SpawnManagerWinding::RespawnCoinsHiding() {
  Random& rnd = world().random();
  const float gap = middleGap();
  for (int slot = 4; slot < static_cast<int>(coins.size()); ++slot) {
    GameObject* coin = coins[static_cast<std::size_t>(slot)];
    if (!coin) continue;
    const float x = isAvoidanceLevel ? bandCoinX() : rnd.range(-9.0f, 9.0f);
    coin->transform().setLocalPosition({x, gap + static_cast<float>(slot * obstacleDistance), 0});
    coin->setActive(true);
  }
}

void SpawnManagerWinding::CreateTurn360() {
  // Only cars with the manoeuvre get the pickup here.
  turn360 = nullptr;
  beginTurn360 = 0;
  if (levelSettings.has360) SpawnManagerCity::CreateTurn360();
}

void SpawnManagerWinding::UpdateTurn360() {
  if (turn360) SpawnManagerCity::UpdateTurn360();
}

void SpawnManagerWinding::UpdateTurn360Tutorial() {
  if (turn360) SpawnManagerCity::UpdateTurn360Tutorial();
}

bool SpawnManagerTouge::showRecycled(const ObstaclePlacement& placement) const {
  return !hidingObstacles() && !placement.edges;
}

// ---- Rally ----------------------------------------------------------------------------------

void SpawnManagerRally::OnFrame() {
  RespawnRoads();
  if (isAvoidanceLevel)
    RespawnObstacles();
  else
    RespawnObstaclesCollect();
  UpdateSecretCar();
}

void SpawnManagerRally::InitRoads() {
  SpawnManagerWinding::InitRoads();
  for (std::size_t slot = kLastForwardSlot + 1; slot < roads.size(); ++slot) {
    GameObject* r = roads[slot].road;
    r->transform().setLocalEulerAngles({-90, 0, 180});
    r->setTag(kRevertTag);
  }
}

void SpawnManagerRally::RespawnRoads() {
  if (roads.empty()) return;
  if (travelled() <= begin + kRoadRespawnOffset) return;
  begin += kRoadLength;
  roads[static_cast<std::size_t>(currentRoad)].road->setActive(false);
  currentRoad = nextRoad;
  std::erase(roadIndexes, currentRoad);
  const int position = RandomizeRoads(currentRoad);
  nextRoad = roadIndexes[static_cast<std::size_t>(position)];
  roadIndexes.push_back(currentRoad);
  GameObject* next = roads[static_cast<std::size_t>(nextRoad)].road;
  // A reversed segment's origin lies at its far end.
  const float y = begin + kRoadLength + (next->compareTag(kRevertTag) ? kRevertOffset : 0.0f);
  next->transform().setLocalPosition({0, y, 0});
  next->setActive(true);
}

void SpawnManagerRally::CheckMagnet() { hasMagnet = false; }

}  // namespace brak
