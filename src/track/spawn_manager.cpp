// The base level spawner: set-up, the ring of 186-long segments, obstacles by "Hardness",
// pillars and the turn-360 pickup.
#include "track/spawn_manager.h"

#include <algorithm>
#include <string>

#include "car/car_controller.h"
#include "core/keys.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "track/obstacle_placement.h"
#include "track/roads.h"
#include "track/spawn_manager_city.h"

namespace brak {
namespace {

// Upper limit on the redraws in RandomizeRoads, so that a ring with no eligible segment cannot
// hold the frame in an endless loop.
constexpr int kMaxRoadDraws = 10000;

bool isWallTapObject(const GameObject* o) {
  return o && (o->compareTag(kWallTapLeftTag) || o->compareTag(kWallTapRightTag));
}

}  // namespace

// The map works on GameObject pointers, so the transform is swapped by way of the object that owns
// it.
void SpawnManager::OnRemap(const RefMap& map) {
  if (roadPos) {
    GameObject* o = &roadPos->gameObject();
    map(o);
    roadPos = &o->transform();
  }
}

bool SpawnManager::gameStarted() const {
  GameManager* gm = GameManager::instance.get();
  return gm && gm->IsGameStarted();
}

// A slot outside the ring counts as a normal segment, so callers may ask before any road is laid.
bool SpawnManager::isWallTap(int slot) const {
  return slot >= 0 && slot < static_cast<int>(roads.size()) &&
         isWallTapObject(roads[static_cast<std::size_t>(slot)]);
}

// Needs roadPos. The copy comes back hidden, and whoever lays it must activate it. The local
// position is set again after the world-space spawn, so that it holds exactly the value asked for.
GameObject& SpawnManager::spawnOnRoad(const Template& t, Vec3 localPosition) {
  GameObject& o = world().instantiate(t, roadPos->transformPoint(localPosition), Quat::identity(),
                                      &roadPos->gameObject());
  o.transform().setLocalPosition(localPosition);
  o.setActive(false);
  return o;
}

void SpawnManager::OnSceneStart() {
  begin = 0;
  limitObstaclesCount = 0;
  Store& store = world().store();
  const int car = store.getInt(keys::kCurrentCar);
  if (!soLevelSettings || soLevelSettings->cars.empty()) {
    logLine("Spawner: no car records");
    return;
  }
  if (car < 0 || car >= soLevelSettings->size()) {
    logLine("Spawner: car index " + std::to_string(car) + " out of range, using car 0");
    levelSettings = soLevelSettings->cars.front();
  } else {
    levelSettings = soLevelSettings->cars[static_cast<std::size_t>(car)];
  }
  if (const Template* t = world().findTemplate(levelSettings.carTemplate)) {
    currentCar = &world().instantiate(*t, carSpawnPosition, Quat::identity());
    currentCar->transform().setLocalScale(Vec3::one());
  }
  // Leaving here keeps roads and obstacles unfilled, and the per-frame steps return early on that.
  if (!roadPos) {
    logLine("Spawner: no road container; the track stays empty");
    return;
  }
  pillarLeftTemplate = world().findTemplate(levelSettings.pillarLeft);
  pillarRightTemplate = world().findTemplate(levelSettings.pillarRight);
  // Both slots must exist even when a template is missing, because RespawnPillar indexes them with
  // 0 or 1 and tests for null.
  pillars.assign(2, nullptr);
  InitRoads();
  InitObstacles();
  const Template* slotTemplates[2] = {pillarRightTemplate, pillarLeftTemplate};
  for (int slot = 0; slot < 2; ++slot)
    if (slotTemplates[slot]) {
      GameObject& p = world().instantiate(*slotTemplates[slot], {6, 0, 100}, Quat::euler(0, 90, 0));
      p.transform().setParent(roadPos, true);
      p.transform().setLocalPosition({6, 0, 100});
      p.setActive(false);
      pillars[static_cast<std::size_t>(slot)] = &p;
    }
  turn360Template = world().findTemplate(levelSettings.turn360);
  if (turn360Template) {
    // The template root's own rotation is kept as the local rotation under the road container; the
    // pickup waits hidden at y -100 until RespawnTurn360 moves it.
    const Quat turn = turn360Template->root().transform().localRotation();
    turn360 = &world().instantiate(*turn360Template, roadPos->transformPoint({0, -100, 0.6f}), turn,
                                   &roadPos->gameObject());
    turn360->transform().setLocalRotation(turn);
    turn360->transform().setLocalPosition({0, -100, 0.6f});
    turn360->setActive(false);
  }
}

void SpawnManager::InitRoads() {
  roadTemplates.clear();
  roads.clear();
  roadIndexes.clear();
  for (const std::string& name : levelSettings.roads)
    if (const Template* t = world().findTemplate(name)) roadTemplates.push_back(t);
  if (roadTemplates.empty()) {
    logLine("Spawner: the car has no road template; no road is laid");
    return;
  }
  const int templates = static_cast<int>(roadTemplates.size());
  // Three templates give 7 segments, two give 4 and one gives 1. A ring of one never advances,
  // since RespawnRoads needs two.
  const int count = std::max(templates, templates * 3 - 2);
  for (int i = 0; i < count; ++i) {
    GameObject& r = spawnOnRoad(*roadTemplates[static_cast<std::size_t>(i % templates)],
                                {0, static_cast<float>(i) * kRoadSpacing + begin, 0});
    roads.push_back(&r);
    roadIndexes.push_back(i);
  }
  currentRoad = 0;
  // Slot `templates` is a second copy of template 0, so the first two segments laid are of the
  // same kind: with three templates, slots 0 and 3.
  nextRoad = std::min(templates, count - 1);
  roads[0]->transform().setLocalPosition({0, begin, 0});
  roads[0]->setActive(true);
  if (nextRoad != currentRoad) {
    roads[static_cast<std::size_t>(nextRoad)]->transform().setLocalPosition({0, begin + kRoadSpacing, 0});
    roads[static_cast<std::size_t>(nextRoad)]->setActive(true);
  }
}

// Returns a position in roadIndexes, not a ring slot. Wall-tap segments are eligible only once the
// game has started and the current segment is a normal one, which keeps two of them from being
// drawn in a row. If every draw is rejected, position 0 is returned whatever its kind.
int SpawnManager::RandomizeRoads() {
  Random& rnd = world().random();
  const int count = static_cast<int>(roadIndexes.size());
  const bool any = gameStarted() && !isWallTap(currentRoad);
  for (int i = 0; i < kMaxRoadDraws; ++i) {
    const int p = rnd.range(0, count);
    if (any || !isWallTap(roadIndexes[static_cast<std::size_t>(p)])) return p;
  }
  return 0;
}

// Runs each frame while the current segment is a wall-tap one, and does nothing while the car is
// inactive.
void SpawnManager::checkStage() {
  GameManager* gm = GameManager::instance.get();
  if (!gm || (currentCar && !currentCar->activeInHierarchy())) return;
  // isWallTapWin latches the win, so the quest is counted once per segment and the loss branch
  // below is skipped; RespawnRoads clears it on entering the next wall-tap segment.
  if (gm->IsWallTapFinished() && gm->IsWallTap() && !isWallTapWin) {
    isWallTapWin = true;
    gm->WallTapStage(false);
    if (CarController* c = carController()) start(c->TranslateFromWall());
    gm->IncreaseQuest(QuestInfo::Type::WallTap);
  }
  if (travelled() > begin + kWallTapLoss && !isWallTapWin) {
    gm->WallTapStageFinished(false);
    if (gm->IsWallTap()) {
      gm->WallTapStage(false);
      if (CarController* c = carController()) start(c->TranslateFromWall());
    }
    gm->FinishWallTap("Try again later!");
    gm->WallTapStageFinished(true);
  }
}

CarController* SpawnManager::carController() const {
  return currentCar ? activeCarController(*currentCar) : nullptr;
}

void SpawnManager::RespawnRoads() {
  if (roads.size() < 2) return;
  // Comes before the advance below, because the stage is measured from the `begin` of the segment
  // being left.
  if (isWallTap(currentRoad)) checkStage();
  if (travelled() <= begin + kRespawnOffset) return;
  GameManager* gm = GameManager::instance.get();
  if (isWallTap(nextRoad)) {
    if (gm) gm->WallTapZoneIn();
    isWallTapWin = false;
    // Worked from a normal segment with begin 0: the wall-tap segment was placed at 95.2, begin
    // becomes 287.2 on entering it, and a normal segment after it goes to 473.2.
    begin += kWallTapAdvance;
    if (gm) gm->WallTapStageFinished(false);
  } else {
    begin += kRoadSpacing;
  }
  roads[static_cast<std::size_t>(currentRoad)]->setActive(false);
  currentRoad = nextRoad;
  // The new current slot is taken out for the draw and put back afterwards, so the next segment is
  // never the current one and roadIndexes still holds each slot once. currentRoad must already be
  // updated, as RandomizeRoads reads its kind.
  std::erase(roadIndexes, currentRoad);
  nextRoad = roadIndexes[static_cast<std::size_t>(RandomizeRoads())];
  roadIndexes.push_back(currentRoad);
  GameObject* next = roads[static_cast<std::size_t>(nextRoad)];
  next->transform().setLocalPosition({0, begin + (isWallTap(nextRoad) ? kWallTapPlace : kRoadSpacing), 0});
  next->setActive(true);
}

void SpawnManager::InitObstacles() {
  obstacleTemplates.clear();
  obstacles.clear();
  levelObstacles.clear();
  for (const std::string& name : levelSettings.obstacles)
    if (const Template* t = world().findTemplate(name)) obstacleTemplates.push_back(t);
  currentObstacle = 0;
  beginObstacle = 20;
  if (obstacleTemplates.empty()) return;
  const GameObject& first = obstacleTemplates.front()->root();
  // The first template's tag decides for the whole level: with zombies or snowmen, recycling a row
  // adds no score.
  isAvoidanceLevel = !first.compareTag(kZombieTag) && !first.compareTag(kSnowmanTag);
  const ObstacleRows h = hardness(world().store().getInt(keys::kHardness));
  obstacleDistance = h.distance;
  // Every template gets its copies here, but the loop below puts just the first h.count, those of
  // template 0, into the cycling rows.
  for (const Template* t : obstacleTemplates)
    for (int i = 0; i < h.count; ++i) levelObstacles.push_back(&spawnOnRoad(*t, {0, 20, 0}));
  Random& rnd = world().random();
  for (int i = 0; i < h.count; ++i) {
    GameObject* o = levelObstacles[static_cast<std::size_t>(i)];
    o->transform().setLocalPosition({rnd.range(-commonObstaclesBound, commonObstaclesBound),
                                     beginObstacle + static_cast<float>(i * obstacleDistance), 0});
    obstacles.push_back(o);
  }
}

// Places the current obstacle in a row given by the caller, without counting down a stretch or
// moving on to the next obstacle. The obstacle list must not be empty.
void SpawnManager::CalculateObstaclePosition(int leftPosition, int rightPosition, float leftBound,
                                             float rightBound) {
  placeObstacle({{leftPosition, rightPosition, leftBound, rightBound}, is360});
}

void SpawnManager::placeObstacle(const ObstaclePlacement& placement) {
  Random& rnd = world().random();
  GameObject* o = obstacles[static_cast<std::size_t>(currentObstacle)];
  // With rows at 20, 35, 50 and 65, the first one moves to 20 + 15 x 4 = 80, one spacing past the
  // last.
  const float x = drawObstacleX(rnd, placement);
  o->transform().setLocalPosition(
      {x, beginObstacle + static_cast<float>(obstacleDistance) * static_cast<float>(obstacles.size()), 0});
  if (o->compareTag(kObstacleTag)) o->transform().setLocalEulerAngles({rnd.range(0.0f, 360.0f), 90, 90});
  // Before the start a row is still moved, but neither shown nor scored.
  if (!gameStarted()) return;
  // Shown at once, whether or not obstacles are being hidden.
  o->setActive(true);
  if (isAvoidanceLevel)
    if (GameManager* gm = GameManager::instance.get()) gm->IncreaseScore();
}

void SpawnManager::RespawnObstacles() {
  if (obstacles.empty() || roads.empty()) return;
  const float z = travelled();
  // A row is recycled once it is more than 5 behind the distance travelled, at most one per frame.
  if (z <= beginObstacle + 5) return;
  const float B = commonObstaclesBound;
  auto side = [&](int slot) {
    const GameObject* r = roads[static_cast<std::size_t>(slot)];
    return r->compareTag(kWallTapLeftTag) ? 1 : (r->compareTag(kWallTapRightTag) ? -1 : 0);
  };
  // Rows keep off the wall from 40 into the segment before a wall-tap segment to 50 into it;
  // a turn-360 stretch keeps to the edges (8 on the right) for three rows.
  PlacementLadder ladder;
  ladder.leftWindow = {1, 0, B, B};
  ladder.rightWindow = {0, 1, B, B};
  // With B = 9 the edge draw gives x in -9 to -8 or in 8 to 9, leaving the middle open.
  ladder.turn360 = {1, 1, B, 8};
  ladder.turn360Rows = 3;
  ladder.pillarRows = 4;
  ladder.bound = B;
  // The window goes by the distance travelled now, not by where the row will land. From a normal
  // segment with begin 0 it opens past 40 and, as begin then grows to 287.2, closes at 337.2.
  const int window = wallTapWindowSide(side(nextRoad), side(currentRoad), z, begin + 40, begin + 50);
  // The stretch flags and counter are passed by reference, so this call also ends a stretch on its
  // last row; `random` tells which side the pillar took.
  placeObstacle(
      chooseObstacleRow(ladder, window, {is360, isPillar, limitObstaclesCount, random}, {1, 1, B, B}));
  const int n = static_cast<int>(obstacles.size());
  // The pillar and turn-360 counters grow when the next obstacle is active, but not on the wrap to
  // 0, so a lap of n rows adds at most n - 1.
  if (currentObstacle < n - 1) {
    ++currentObstacle;
    if (obstacles[static_cast<std::size_t>(currentObstacle)]->activeInHierarchy()) {
      beginPillar += 1;
      beginTurn360 += 1;
    }
  } else {
    currentObstacle = 0;
  }
  beginObstacle += static_cast<float>(obstacleDistance);
}

// `random` picks the pillar's slot and, until the next pillar, the side for the rows: 1 puts the
// pillar at x 4.4 and rows in -B to 0, 0 puts it at -16.4 and rows in 0 to B.
void SpawnManager::RespawnPillar() {
  random = world().random().range(0, 2);
  const int n = static_cast<int>(obstacles.size());
  const int halfGap = obstacleDistance / 2;  // half the row spacing, rounded down to a whole unit
  // Half a gap past the next row to be recycled. With beginObstacle 50, spacing 15 and 4 rows,
  // that row goes to 110 and the pillar to 117.
  const float y = beginObstacle + static_cast<float>(obstacleDistance * n + halfGap);
  GameObject* p = pillars[static_cast<std::size_t>(random)];
  if (p) {
    p->transform().setLocalPosition({random == 1 ? 4.4f : -16.4f, y, -4.6f});
    p->setActive(true);
  }
  if (GameObject* other = pillars[static_cast<std::size_t>(1 - random)]) other->setActive(false);
}

void SpawnManager::RespawnTurn360() {
  if (!turn360) return;
  const int n = static_cast<int>(obstacles.size());
  const int halfGap = obstacleDistance / 2;  // half the row spacing, rounded down to a whole unit
  const float y = beginObstacle + static_cast<float>(obstacleDistance * n + halfGap);
  turn360->transform().setLocalPosition({world().random().range(-6.0f, 6.0f), y, 0.6f});
  turn360->setActive(true);
}

// Roads move first, so that the rows and the checks below see the segments of this frame.
void SpawnManager::OnFrame() {
  RespawnRoads();
  RespawnObstacles();
  if (roads.size() < 2) return;
  const bool calm = !isWallTap(currentRoad) && !isWallTap(nextRoad);
  const int n = static_cast<int>(obstacles.size());
  // The two stretches exclude each other. When both are due the pillar goes first, and the
  // turn-360 count is kept until the pillar's rows have ended.
  if (calm && !is360 && beginPillar >= static_cast<float>(2 * n) && !pillars.empty()) {
    RespawnPillar();
    beginPillar = 0;
    isPillar = true;
  }
  if (calm && !isPillar && beginTurn360 >= 15) {
    RespawnTurn360();
    beginTurn360 = 0;
    is360 = true;
  }
}

}  // namespace brak
