// The reference level spawner: set-up, the frame loop, the road ring and obstacle placement.
//
// Sections: helpers / set-up (creation, enable, scene start) / frame loop / road ring /
// obstacles / steps that build on this class.
#include "track/spawn_manager_city.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "car/car_controller.h"
#include "core/keys.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/world.h"
#include "run/game_manager.h"
#include "track/obstacle_placement.h"

namespace brak {
namespace {

// A draw loop gives up after this many draws; the ring always holds both kinds of segment, so
// this only matters for a ring that was set up wrong.
constexpr int kMaxCityDraws = 10000;

// Two tags count as collectable, and the answer steers two things: the first template's tag sets
// the mode of the whole level, and collectModeTemplates sorts the car's templates with it.
bool isCollectable(const GameObject& o) { return o.compareTag(kZombieTag) || o.compareTag(kSnowmanTag); }

}  // namespace

// ---- helpers --------------------------------------------------------------------------------

float SpawnManagerCity::travelled() const { return roadPos ? roadPos->position().z : 0.0f; }

// Without a game manager this answers false, so the ring draws no wall-tap segment and recycled
// obstacles are moved but stay hidden.
bool SpawnManagerCity::gameStarted() const {
  GameManager* gm = GameManager::instance.get();
  return gm && gm->IsGameStarted();
}

bool SpawnManagerCity::hidingObstacles() const {
  GameManager* gm = GameManager::instance.get();
  return gm && gm->GetIsHideObstacles();
}

// With no manager the count is 0, so the obstacle rows are picked as for a player who has not
// raced yet.
int SpawnManagerCity::raceCount() const {
  GameManager* gm = GameManager::instance.get();
  return gm ? gm->GetRaceCount() : 0;
}

void SpawnManagerCity::increaseScore() {
  if (GameManager* gm = GameManager::instance.get()) gm->IncreaseScore();
}

// Returns null after logging the missing name. Callers either skip that template or keep a null
// pointer that later steps test.
const Template* SpawnManagerCity::findTemplate(const std::string& name) const {
  const Template* t = world().findTemplate(name);
  if (!t) logLine("Spawner: no template \"" + name + "\"");
  return t;
}

// ---- set-up ---------------------------------------------------------------------------------

void SpawnManagerCity::OnRemap(const RefMap& map) {
  map(secretCarObstacle);
  // The map works on game objects while roadPos is a transform, so the owner is mapped and its
  // transform taken again. Without this roadPos would go on pointing at the old object.
  if (roadPos) {
    GameObject* o = &roadPos->gameObject();
    map(o);
    roadPos = &o->transform();
  }
}

// A temporary gift takes precedence over the car the player has chosen. The record falls back to
// defaults when there are no records, and to car 0 when the index is out of range, so
// levelSettings is always assigned.
void SpawnManagerCity::ChooseLevelSettings() {
  Store& store = world().store();
  const int car = store.getInt(keys::kTemporaryGift) == 1 ? store.getInt(keys::kTempCar)
                                                          : store.getInt(keys::kCurrentCar);
  // The record is chosen at creation and again at scene start; a fault is told once.
  const bool tell = !carChosen_ || car != chosenCar_;
  // Stored after the comparison above: the second call with the same car finds it equal and stays
  // silent, while a changed index may be reported again.
  carChosen_ = true;
  chosenCar_ = car;
  if (!soLevelSettings || soLevelSettings->cars.empty()) {
    if (tell) logLine("Spawner: no car records");
    levelSettings = LevelSettings{};
    return;
  }
  // With three records the valid indexes are 0 to 2, so a stored 3 or -1 ends on car 0.
  if (car < 0 || car >= soLevelSettings->size()) {
    if (tell) logLine("Spawner: car index " + std::to_string(car) + " out of range, using car 0");
    levelSettings = soLevelSettings->cars.front();
    return;
  }
  levelSettings = soLevelSettings->cars[static_cast<std::size_t>(car)];
}

// Keeps the whole row and also copies three of its values into fields that the placement, car
// creation and event set-up read directly. It must therefore run before those steps for the row to
// count.
void SpawnManagerCity::applyTuning(const SpawnerTuning& row) {
  tuning = row;
  commonObstaclesBound = row.bound;
  carSpawnPosition = row.carPosition;
  checkMagnetOnCheckShield = row.checkMagnetOnCheckShield;
}

// The record has to be chosen here already, because OnEnable reads the shield and hiding flags
// from it to decide whether to subscribe.
void SpawnManagerCity::OnCreate() {
  claimActive();
  ChooseLevelSettings();
}

// The first spawner keeps the place; a later one does not replace it while it is held.
void SpawnManagerCity::claimActive() {
  if (!active) active = Ref<SpawnManagerCity>(this);
}

// Only the holder clears the reference, so destroying a second spawner leaves the active one
// registered.
void SpawnManagerCity::OnDestroy() {
  if (active.get() == this) active.reset();
}

void SpawnManagerCity::OnEnable() {
  // Only tracks with both power-ups listen to the run events; the others ignore them all.
  if (!levelSettings.hasShield || !levelSettings.hasHiding) return;
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  // Remembers the manager that was subscribed to, so that OnDisable unsubscribes from that same
  // object and not from whichever instance is current by then.
  subscribedTo_ = Ref<GameManager>(gm);
  onHideObstacles_ = gm->OnHide.subscribe([this] { DisappearingObstacles(); });
  onHideCoins_ = gm->OnHide.subscribe([this] { RespawnCoinsHiding(); });
  onRespawnPowerUps_ = gm->OnRespawnPowerUps.subscribe([this](int index) { RespawnPowerUp(index); });
  if (tutorialMove()) onTutorialWallTap_ = gm->OnTutorialWallTap.subscribe([this] { TutorialWallTap(); });
  if (checkMagnetOnCheckShield) onCheckShield_ = gm->OnCheckShield.subscribe([this] { CheckMagnet(); });
}

// The remembered reference is cleared before the test, so a second disable without an enable in
// between finds nothing to undo.
void SpawnManagerCity::OnDisable() {
  GameManager* gm = subscribedTo_.get();
  subscribedTo_.reset();
  if (!gm) return;
  gm->OnHide.unsubscribe(onHideObstacles_);
  gm->OnHide.unsubscribe(onHideCoins_);
  gm->OnRespawnPowerUps.unsubscribe(onRespawnPowerUps_);
  gm->OnTutorialWallTap.unsubscribe(onTutorialWallTap_);
  gm->OnCheckShield.unsubscribe(onCheckShield_);
}

// The order matters: the car record comes before everything built from it, InitObstacles sets the
// mode and row counts that CreatePowerUps depends on, and the coin list gets its size before
// CreateCoins fills it.
void SpawnManagerCity::OnSceneStart() {
  begin = 0;
  CheckMagnet();

  Store& store = world().store();
  isGameStartedFirstTime = store.getInt(keys::kGameStartedFirstTime) == 1;
  isShowntutorial360 = store.getInt(keys::kShown360Tutorial) == 1;
  limitObstaclesCount = 0;
  isFirstWallTap = store.getInt(keys::kShownWallTapTutorial) == 1;

  ChooseLevelSettings();

  // Stays null when the record names no template or the template is missing; the magnet, the
  // tutorials and the wall-tap code all test for that.
  currentCar = nullptr;
  if (!levelSettings.carTemplate.empty()) {
    if (const Template* car = findTemplate(levelSettings.carTemplate)) {
      currentCar = &world().instantiate(*car, carSpawnPosition, Quat::identity());
      currentCar->transform().setLocalScale(Vec3::one());
    }
  }

  if (!roadPos) logLine("Spawner: no road container; the track stays empty");
  InitRoads();
  InitObstacles();

  if (levelSettings.hasJymkhana) {
    // CreatePillars reports a missing pillar template when it needs one.
    pillarLeftTemplate = world().findTemplate(levelSettings.pillarLeft);
    pillarRightTemplate = world().findTemplate(levelSettings.pillarRight);
    // Empties both slots first, so that CreatePillars builds a fresh pair. Both are made hidden at
    // the same spot and get their real place in RespawnPillar.
    pillars.assign(2, nullptr);
    CreatePillars({6, 0, 100}, roadPos);
    // A kicked pillar goes and is made again mid-run: room for one more of each, made now.
    for (const Template* t : {pillarLeftTemplate, pillarRightTemplate})
      if (t) world().reserve(*t, 1);
  }
  CreateTurn360();
  // The slots have fixed uses: 0 and 1 for wall-tap segments, 2 for the turn-360 pickup, 3 for
  // pillars, 4 for the lone coin and 5 to 8 for the hiding power-up. RespawnCoin ignores an index
  // beyond the list.
  coins.assign(static_cast<std::size_t>(coinSlots_), nullptr);
  CreateCoins();
  if (levelSettings.hasShield && levelSettings.hasHiding) CreatePowerUps();

  if (tutorialMove())
    tutorialWallTapCount =
        store.hasKey(keys::kTutorialWallTapCount) ? store.getInt(keys::kTutorialWallTapCount) : 0;
}

// Creates a hidden copy under the road container at local `localPosition`. The copy keeps the
// world rotation it was made with (none), so that the template's own up stays up.
GameObject& SpawnManagerCity::spawnOnRoad(const Template& t, Vec3 localPosition) {
  // The caller must have checked roadPos, which is used here without a test. The local position is
  // set again after parenting, so the copy's place is exact in the container's own coordinates.
  GameObject& o = world().instantiate(t, roadPos->transformPoint(localPosition), Quat::identity(),
                                      &roadPos->gameObject());
  o.transform().setLocalPosition(localPosition);
  o.setActive(false);
  return o;
}

// ---- frame loop -----------------------------------------------------------------------------

void SpawnManagerCity::OnFrame() {
  // Roads go before obstacles because the wall-tap window is worked out from begin and the two
  // visible segments. Obstacles go before coins, pillars and turn-360, which spend the row
  // counters that advanceObstacle raises. Pillars run before turn-360, so when both are due the
  // pillar wins.
  RotateCoin();
  RespawnRoads();
  if (isAvoidanceLevel)
    RespawnObstacles();
  else
    RespawnObstaclesCollect();
  UpdateLoneCoin();
  UpdatePillars();
  UpdateTurn360();
  UpdateTurn360Tutorial();
  UpdatePowerUps();
  UpdateSecretCar();
  if (hasMagnet) Magnet();
}

// ---- road ring ------------------------------------------------------------------------------

void SpawnManagerCity::InitRoads() {
  // A repeated scene start must not add to the old ring, so all three lists start empty. Templates
  // are looked up even without a road container, which still reports missing names.
  roadTemplates.clear();
  roads.clear();
  roadIndexes.clear();
  for (const std::string& name : levelSettings.roads)
    if (const Template* t = findTemplate(name)) roadTemplates.push_back(t);
  if (!roadPos) return;
  if (roadTemplates.empty()) {
    logLine("Spawner: the car has no road template; no road is laid");
    return;
  }

  roads.reserve(kRoadCount);
  roadIndexes.reserve(kRoadCount);
  for (int index = 0; index < kRoadCount; ++index) {
    // Segment i lies i road lengths along local y, hidden. Only the first two are shown below; the
    // rest wait for RespawnRoads to move them into place.
    GameObject& segment =
        spawnOnRoad(*ringTemplate(), {0, static_cast<float>(index) * kRoadLength + begin, 0});
    roads.emplace_back(segment);
    Roads& r = roads.back();
    if (r.leftArrow) r.leftArrow->setActive(false);
    if (r.rightArrow) r.rightArrow->setActive(false);
    // The pool starts with each slot number, the two visible ones included. RespawnRoads takes the
    // current one out just for the draw and then puts it back.
    roadIndexes.push_back(index);
  }

  roads[0].road->transform().setLocalPosition({0, begin, 0});
  roads[0].road->setActive(true);
  roads[1].road->transform().setLocalPosition({0, begin + kRoadLength, 0});
  roads[1].road->setActive(true);
  currentRoad = 0;
  nextRoad = 1;

  // Two left and two right wall-tap segments; their arrows show whenever the segment does.
  for (int slot : {3, 8}) {
    // Slots up to 9 are indexed here and below, so the ring needs at least ten segments. The tag
    // on the segment is what isWallTap and the side tests go by.
    Roads& r = roads[static_cast<std::size_t>(slot)];
    r.road->setTag(kWallTapLeftTag);
    if (r.leftArrow) r.leftArrow->setActive(true);
    if (r.leftBorder) r.leftBorder->setTag(kWallTapTag);
  }
  for (int slot : {4, 9}) {
    Roads& r = roads[static_cast<std::size_t>(slot)];
    r.road->setTag(kWallTapRightTag);
    if (r.rightArrow) r.rightArrow->setActive(true);
    if (r.rightBorder) r.rightBorder->setTag(kWallTapTag);
  }
}

// The row's road template when the car has it, else the car's first.
const Template* SpawnManagerCity::ringTemplate() const {
  // A negative row value counts as 0. With three templates a wanted 2 gives the third, and a
  // wanted 3 gives the first. The list must not be empty, which InitRoads checks before laying the
  // ring.
  const std::size_t wanted = static_cast<std::size_t>(std::max(0, tuning.roadTemplate));
  return wanted < roadTemplates.size() ? roadTemplates[wanted] : roadTemplates.front();
}

// Keeps two segments visible, with begin as the local y of the current one and the next a road
// length further. Once the road has travelled far enough past begin, the next becomes current and
// a new next is drawn. At most one segment is recycled per call.
void SpawnManagerCity::RespawnRoads() {
  if (roads.empty()) return;
  // Checked on each frame spent on a wall-tap segment and before recycling, so the stage is judged
  // while currentRoad and begin still belong to it.
  if (roads[static_cast<std::size_t>(currentRoad)].isWallTap()) CheckWallTapStageEnd();

  if (travelled() <= begin + kRoadRespawnOffset) return;

  // The next segment is about to become the current one, so this is where a wall-tap zone is
  // entered. The win flag is cleared here because CheckWallTapStageEnd would otherwise take an
  // earlier win for this stage.
  if (roads[static_cast<std::size_t>(nextRoad)].isWallTap()) {
    SettingWallTapStage();
    isWallTapWin = false;
    begin += kRoadLength;
    if (GameManager* gm = GameManager::instance.get()) gm->WallTapStageFinished(false);
  } else {
    begin += kRoadLength;
  }

  // Hidden before the draw, since the segment just left is back in the pool and may be drawn at
  // once as the next one. Hiding it later could switch off the new segment.
  roads[static_cast<std::size_t>(currentRoad)].road->setActive(false);
  currentRoad = nextRoad;
  // Taking the new current segment out of the pool keeps it from being drawn as its own successor.
  // For example, when slot 1 becomes current, the draw is made from 0, 2, 3 and so on.
  std::erase(roadIndexes, currentRoad);

  const int position =
      (isGameStartedFirstTime && !isFirstWallTap) ? FirstRandomWallTap() : RandomizeRoads(currentRoad);
  // The draw gives a position in the pool, not a slot number, so the slot is read before the
  // current one is appended again.
  nextRoad = roadIndexes[static_cast<std::size_t>(position)];
  roadIndexes.push_back(currentRoad);

  Roads& next = roads[static_cast<std::size_t>(nextRoad)];
  // The segment is moved before the wall-tap coins are laid, because RespawnWallTapCoins reads its
  // local position, and before it is shown, so that it does not appear at its old place.
  next.road->transform().setLocalPosition({0, begin + kRoadLength, 0});
  if (next.isWallTap()) RespawnWallTapCoins();
  next.road->setActive(true);
}

// Returns a position in roadIndexes. Ordinary segments are accepted at once, while wall-tap
// segments are refused outright or thinned out by a delay counter, depending on the current
// segment and the state of the game.
int SpawnManagerCity::RandomizeRoads(int currentSlot) {
  Random& rnd = world().random();
  const int count = static_cast<int>(roadIndexes.size());
  auto isWallTapAt = [&](int position) {
    return roads[static_cast<std::size_t>(roadIndexes[static_cast<std::size_t>(position)])].isWallTap();
  };

  // Never two wall-tap segments in a row, and none before the start tap.
  if (roads[static_cast<std::size_t>(currentSlot)].isWallTap() || !gameStarted()) {
    for (int i = 0; i < kMaxCityDraws; ++i) {
      const int p = rnd.range(0, count);
      if (!isWallTapAt(p)) return p;
    }
  } else {
    for (int i = 0; i < kMaxCityDraws; ++i) {
      const int p = rnd.range(0, count);
      if (!isWallTapAt(p)) return p;
      // Every (wallTapRandomDelay + 1)-th wall-tap draw is accepted.
      if (currentWallTapRandomDelay >= wallTapRandomDelay) {
        currentWallTapRandomDelay = 0;
        return p;
      }
      // The counter is a member, so refusals add up over several calls. With a delay of 2, two
      // wall-tap draws are refused as it goes from 0 to 2, then the third is accepted and sets it
      // back to 0.
      ++currentWallTapRandomDelay;
    }
  }
  logLine("Spawner: no road segment could be drawn; taking the first of the pool");
  return 0;
}

// Stands in for RandomizeRoads once in a first game. After the start tap it redraws until a
// wall-tap segment comes up, before it until an ordinary one does. If the draws run out, the last
// position is still valid and is used.
int SpawnManagerCity::FirstRandomWallTap() {
  Random& rnd = world().random();
  const int count = static_cast<int>(roadIndexes.size());
  const bool wantWallTap = gameStarted();
  int position = 0;
  bool found = false;
  for (int i = 0; i < kMaxCityDraws && !found; ++i) {
    position = rnd.range(0, count);
    found = roads[static_cast<std::size_t>(roadIndexes[static_cast<std::size_t>(position)])].isWallTap() ==
            wantWallTap;
  }
  if (!found) logLine("Spawner: no road segment of the wanted kind for the first wall tap");
  isFirstWallTap = true;
  return position;
}

// ---- obstacles ------------------------------------------------------------------------------

void SpawnManagerCity::InitObstacles() {
  // All lists are rebuilt from the record. levelObstacles keeps the copies in the order they were
  // made, while obstacles holds the order in which rows are recycled.
  obstacleTemplates.clear();
  obstacles.clear();
  levelObstacles.clear();
  obstaclesCollect.clear();
  obstaclesAvoid.clear();
  for (const std::string& name : levelSettings.obstacles)
    if (const Template* t = findTemplate(name)) obstacleTemplates.push_back(t);
  currentObstacle = 0;
  beginObstacle = 20;
  if (!roadPos) return;
  // With no templates the obstacle list stays empty, so obstaclesReady keeps both respawn methods
  // from indexing it. The mode is still set, since OnFrame and CreatePowerUps branch on it.
  if (obstacleTemplates.empty()) {
    logLine("Spawner: the car has no obstacle template; no obstacle is placed");
    isAvoidanceLevel = true;
    return;
  }

  // The first template alone decides: a collectable there makes this a collect level, and it also
  // guarantees collectModeTemplates at least one collectable.
  isAvoidanceLevel = !isCollectable(obstacleTemplates.front()->root());

  if (isAvoidanceLevel) {
    // Denser obstacles for experienced players, and by the chosen difficulty.
    const ObstacleRows rows =
        tuning.rows(raceCount(), hardnessLevel(world().store().getInt(keys::kHardness)));
    obstacleDistance = rows.distance;
    obstacles.assign(static_cast<std::size_t>(rows.count), nullptr);
    CreateAvoidanceObstacles(rows.count);
    SettingObstacles(0);
    // The starting positions stay as placed; only the order of recycling is drawn.
    if (tuning.shuffle) Shuffle(obstacles);
    currentObstacle = 0;
    // The pillar limit counts active rows passed, not distance. With 12 obstacles, beginPillar has
    // to reach 24 before a pillar falls due.
    limitPillarCount = 2 * rows.count;
  } else {
    // Collect levels use a fixed layout: a spacing of 20, the collectable copies first in
    // levelObstacles and those to avoid after them. The two Setting methods below rely on that
    // split.
    obstacleDistance = 20;
    obstaclesCollect.assign(kCollectCount, nullptr);
    obstaclesAvoid.assign(kAvoidCount, nullptr);
    obstacles.assign(kObstacleCount, nullptr);
    for (const Template* t : collectModeTemplates()) levelObstacles.push_back(&spawnOnRoad(*t, {0, 20, 0}));
    limitPillarCount = kCollectCount + kAvoidCount + 5;
    SettingObstaclePosition();
  }
  currentObstacle = 0;
}

// The ten collect-mode copies: two each of the three collectable kinds, then one each of the
// four kinds to avoid (templates 0, 0, 1, 1, 2, 2, 3, 4, 5, 6). A car with fewer templates
// fills the same slots from what it has, collectables by their tag and the rest as obstacles
// to avoid, each kind used in turn.
std::array<const Template*, SpawnManagerCity::kObstacleCount> SpawnManagerCity::collectModeTemplates() const {
  std::array<const Template*, kObstacleCount> order{};
  const auto& t = obstacleTemplates;
  if (t.size() >= 7) {
    constexpr int kStandard[kObstacleCount] = {0, 0, 1, 1, 2, 2, 3, 4, 5, 6};
    for (int i = 0; i < kObstacleCount; ++i)
      order[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(kStandard[i])];
    return order;
  }
  // Neither list may be empty when the remainders below are taken. The first template is known to
  // be collectable here, and an empty avoid list is filled from the collectables.
  std::vector<const Template*> collect, avoid;
  for (const Template* x : t) (isCollectable(x->root()) ? collect : avoid).push_back(x);
  if (avoid.empty()) {
    logLine("Spawner: the car has no obstacle to avoid; collectables take their rows");
    avoid = collect;
  }
  // Halving the index gives pairs: with two kinds the six slots get 0, 0, 1, 1, 0, 0.
  for (int i = 0; i < kCollectCount; ++i)
    order[static_cast<std::size_t>(i)] = collect[static_cast<std::size_t>(i / 2) % collect.size()];
  // These go one by one instead of in pairs: with three kinds the four slots get 0, 1, 2, 0.
  for (int i = 0; i < kAvoidCount; ++i)
    order[static_cast<std::size_t>(kCollectCount) + static_cast<std::size_t>(i)] =
        avoid[static_cast<std::size_t>(i) % avoid.size()];
  return order;
}

void SpawnManagerCity::CreateAvoidanceObstacles(int count) {
  const int templates = static_cast<int>(obstacleTemplates.size());
  // The copies a harder difficulty adds repeat the level's own copies in order, so that a level
  // asks no more templates of a car than its own rows do.
  const int own = std::max(1, tuning.rows(raceCount()).count);
  auto pick = [&](int copy) {
    // Wraps the added copies onto the level's own: with 10 of its own, copy 12 is treated as copy
    // 2. The lower limit of 1 on own keeps this remainder from dividing by zero.
    const int i = copy % own;
    switch (tuning.copies) {
      case ObstacleCopies::CopyI:
        return i;
      case ObstacleCopies::Pairs:
        // Copies 0 to 5 take templates 0, 0, 1, 1, 2, 2. Unlike the runs of three, this does not
        // wrap at the car's last template; the check in the loop below deals with that.
        return i / 2;
      case ObstacleCopies::RunsOfThree:
        return (i / 3) % templates;  // back to template 0 after the car's last one
      case ObstacleCopies::OfTemplate:
      case ObstacleCopies::Winding:
        break;
    }
    // The two remaining kinds use one template for all copies, the one named by the row.
    return tuning.obstacleTemplate;
  };
  for (int i = 0; i < count; ++i) {
    int t = pick(i);
    if (t >= templates) {
      // The catalogue check names such a car; here the track still runs, on template 0.
      logLine("Spawner: " + std::string(levelName(tuning.level)) + " wants obstacle template " +
              std::to_string(t) + " of a car with " + std::to_string(templates) + "; using template 0");
      t = 0;
    }
    GameObject& o = spawnOnRoad(*obstacleTemplates[static_cast<std::size_t>(t)], {0, 20, 0});
    if (tuning.rotateCopies) o.transform().setLocalEulerAngles(tuning.copyRotation);
    levelObstacles.push_back(&o);
  }
}

// Fills the rows in order, at a random x and evenly spaced along y: with a spacing of 20 and
// beginObstacle at 20 they lie at 20, 40, 60 and so on. It stops early when levelObstacles runs
// out, and the copies stay hidden.
void SpawnManagerCity::SettingObstacles(int startIndex) {
  Random& rnd = world().random();
  for (int i = 0; i < static_cast<int>(obstacles.size()); ++i) {
    const std::size_t from = static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(i);
    if (from >= levelObstacles.size()) break;
    GameObject* o = levelObstacles[from];
    obstacles[static_cast<std::size_t>(i)] = o;
    o->transform().setLocalPosition(
        {rnd.range(-9.0f, 9.0f), beginObstacle + static_cast<float>(i * obstacleDistance), 0});
  }
}

// Takes the copies behind the collectable ones and shuffles pointers only, so levelObstacles keeps
// its order.
void SpawnManagerCity::SettingObstaclesAvoidence() {
  for (int i = 0; i < kAvoidCount; ++i)
    obstaclesAvoid[static_cast<std::size_t>(i)] =
        levelObstacles[static_cast<std::size_t>(kCollectCount) + static_cast<std::size_t>(i)];
  Shuffle(obstaclesAvoid);
}

void SpawnManagerCity::SettingObstaclesCollect() {
  for (int i = 0; i < kCollectCount; ++i)
    obstaclesCollect[static_cast<std::size_t>(i)] = levelObstacles[static_cast<std::size_t>(i)];
  Shuffle(obstaclesCollect);
}

// Deals the shuffled collectables and obstacles to avoid into one mixed sequence of rows. Too few
// copies leave the list's null entries in place, and obstaclesReady then holds back recycling.
void SpawnManagerCity::SettingObstaclePosition() {
  if (levelObstacles.size() < static_cast<std::size_t>(kObstacleCount)) return;
  SettingObstaclesAvoidence();
  SettingObstaclesCollect();
  Random& rnd = world().random();
  int c = 0;  // collectables used
  int a = 0;  // obstacles to avoid used
  for (int k = 0; k < kObstacleCount; ++k) {
    const int r = rnd.range(0, 101);  // 0 to 100, both ends included
    // The draw picks a kind, and a used-up kind gives way to the other. With all collectables
    // gone, a draw of 20 takes an obstacle to avoid; with all of those gone, a draw of 80 takes a
    // collectable. The two counts add up to the number of rows, so neither list is overrun.
    const bool takeCollectable = r < 50 ? c < kCollectCount : a >= kAvoidCount;
    const float y = beginObstacle + static_cast<float>(k * obstacleDistance);
    GameObject* o;
    if (takeCollectable) {
      o = obstaclesCollect[static_cast<std::size_t>(c++)];
      o->transform().setLocalPosition({rnd.range(-9.0f, 9.0f), y, 0});
    } else {
      o = obstaclesAvoid[static_cast<std::size_t>(a++)];
      o->transform().setLocalPosition({rnd.range(-11.3f, 11.3f), y, 0});
      o->transform().setLocalEulerAngles({rnd.range(0.0f, 360.0f), 90, 90});
    }
    obstacles[static_cast<std::size_t>(k)] = o;
  }
}

// Fisher-Yates: position i is swapped with a random one from i to the end, so settled positions
// are not touched again. The upper limit of the draw is exclusive, and an empty list runs no step.
void SpawnManagerCity::Shuffle(std::vector<GameObject*>& array) {
  Random& rnd = world().random();
  const int n = static_cast<int>(array.size());
  for (int i = 0; i < n; ++i) {
    const int j = rnd.range(i, n);
    std::swap(array[static_cast<std::size_t>(i)], array[static_cast<std::size_t>(j)]);
  }
}

// Outside wall-tap windows and stretches: the whole road.
ObstacleRow SpawnManagerCity::freeRow() const {
  // The fields are left position, right position, left bound and right bound, the order that
  // CalculateObstaclePosition uses. Here both sides are open up to the common bound.
  const float B = commonObstaclesBound;
  return {1, 1, B, B};
}

// The ladder's rows of this level: in a wall-tap window the side away from the wall (some levels
// keep a lane free by the middle too), during a turn-360 stretch the edges, for five rows.
PlacementLadder SpawnManagerCity::ladder() const {
  const float B = commonObstaclesBound;
  const float inner = tuning.wallTapInner;
  PlacementLadder l;
  // A left wall-tap segment has its wall at positive x, as its coins show, so the right side is
  // the one restricted. The plain form sets that side to 0; the narrow form puts -inner in place
  // of its bound to keep off the middle too.
  l.leftWindow = tuning.narrowWallTapRows ? ObstacleRow{1, 1, B, -inner} : ObstacleRow{1, 0, B, B};
  l.rightWindow = tuning.narrowWallTapRows ? ObstacleRow{1, 1, -inner, B} : ObstacleRow{0, 1, B, B};
  l.turn360 = {1, 1, B, B};
  l.turn360Rows = 5;
  l.pillarRows = 4;
  l.bound = B;
  return l;
}

// Codes a left segment as 1, a right one as -1 and an ordinary one as 0 for both visible segments,
// then lets the window helper weigh them against the travelled distance. The roads must exist,
// which obstaclesReady has checked.
int SpawnManagerCity::windowSide(float z) const {
  const Roads& next = roads[static_cast<std::size_t>(nextRoad)];
  const Roads& current = roads[static_cast<std::size_t>(currentRoad)];
  auto side = [](const Roads& r) { return r.isWallTapLeft() ? 1 : (r.isWallTapRight() ? -1 : 0); };
  return wallTapWindowSide(side(next), side(current), z, startWallTapObstaclesOffset,
                           finishWallTapObstacleOffset);
}

bool SpawnManagerCity::showRecycled(const ObstaclePlacement& /*placement*/) const {
  return !hidingObstacles();
}

// The next row's obstacle and the counters that pace coins, pillars and turn-360 pickups.
void SpawnManagerCity::advanceObstacle() {
  const int n = static_cast<int>(obstacles.size());
  // The three pacing counters rise only when the list moves on to an active obstacle. The step
  // back to index 0 counts nothing, so a full pass over ten visible obstacles adds 9, not 10.
  if (currentObstacle < n - 1) {
    ++currentObstacle;
    if (obstacles[static_cast<std::size_t>(currentObstacle)]->activeInHierarchy()) {
      beginPillar += 1;
      beginTurn360 += 1;
      beginCoin += 1;
    }
  } else {
    currentObstacle = 0;
  }
  GameObject* o = obstacles[static_cast<std::size_t>(currentObstacle)];
  // Restarts the walk for the zombie that is now due. An inactive one is skipped, and so is one
  // without an animator.
  if (o->compareTag(kZombieTag) && o->activeInHierarchy())
    if (auto* animator = o->getInChildren<Animator>()) animator->Play(kZombieWalkState);
  // Moves the whole row pattern on by one spacing. It must follow placeObstacle, which works out
  // the recycled obstacle's place from the old value.
  beginObstacle += static_cast<float>(obstacleDistance);
}

// A guard for both respawn methods, which index the road and obstacle lists without further
// checks. A single null entry is enough to hold them back.
bool SpawnManagerCity::obstaclesReady() const {
  if (obstacles.empty() || roads.empty()) return false;
  return std::none_of(obstacles.begin(), obstacles.end(), [](GameObject* o) { return o == nullptr; });
}

void SpawnManagerCity::RespawnObstacles() {
  if (!obstaclesReady()) return;
  // The window's start and end move with begin, the current segment's place. With a spacing of 20
  // it runs from begin to begin + 150; with a spacing of 30 from begin + 40 to begin + 200.
  startWallTapObstaclesOffset = obstacleDistance == 20 ? begin : begin + 40;
  finishWallTapObstacleOffset = begin + 50 + 5.0f * static_cast<float>(obstacleDistance);
  const float z = travelled();
  // One obstacle is recycled per frame at most, once the road has travelled past its row by the
  // level's threshold.
  if (z <= beginObstacle + tuning.threshold) return;
  placeObstacle(
      chooseObstacleRow(ladder(), windowSide(z), {is360, isPillar, limitObstaclesCount, random}, freeRow()));
  advanceObstacle();
}

void SpawnManagerCity::RespawnObstaclesCollect() {
  if (!obstaclesReady()) return;
  startWallTapObstaclesOffset = begin;
  finishWallTapObstacleOffset = begin + 50 + 5.0f * static_cast<float>(obstacleDistance);
  const float z = travelled();
  // Collect levels use a fixed margin of 10 here, not the threshold from the tuning row.
  if (z <= beginObstacle + 10) return;
  // Only the obstacles to avoid keep off the wall side, in a narrower window; collectables use
  // the whole road.
  PlacementLadder l = ladder();
  const float B = commonObstaclesBound;
  // The window depends on the obstacle now being recycled, so this is read before advanceObstacle
  // moves the index on.
  const bool toAvoid = obstacles[static_cast<std::size_t>(currentObstacle)]->compareTag(kObstacleTag);
  l.leftWindow = toAvoid ? ObstacleRow{1, 1, 11.3f, -3} : ObstacleRow{1, 1, B, B};
  l.rightWindow = toAvoid ? ObstacleRow{1, 1, -3, 11.3f} : ObstacleRow{1, 1, B, B};
  placeObstacle(
      chooseObstacleRow(l, windowSide(z), {is360, isPillar, limitObstaclesCount, random}, freeRow()));
  advanceObstacle();
}

// Places the current obstacle in a given row without consulting the ladder. It does not advance,
// so the caller has to do that before the next row.
void SpawnManagerCity::CalculateObstaclePosition(int leftPosition, int rightPosition, float leftBound,
                                                 float rightBound) {
  placeObstacle({{leftPosition, rightPosition, leftBound, rightBound}, is360});
}

void SpawnManagerCity::placeObstacle(const ObstaclePlacement& placement) {
  if (obstacles.empty()) return;
  Random& rnd = world().random();
  GameObject* o = obstacles[static_cast<std::size_t>(currentObstacle)];
  const float x = drawObstacleX(rnd, placement);
  // The obstacle goes one row beyond the farthest. With 10 obstacles 20 apart and beginObstacle at
  // 20, the rows lie at 20 to 200 and the recycled one lands at 220.
  o->transform().setLocalPosition(
      {x, beginObstacle + static_cast<float>(obstacleDistance) * static_cast<float>(obstacles.size()), 0});
  if (o->compareTag(kObstacleTag)) {
    // Collect mode spins as the reference does on every level.
    const ObstacleSpin spin = isAvoidanceLevel ? tuning.spin : ObstacleSpin{};
    if (spin.apply) {
      Vec3 e = spin.angles;
      if (spin.randomX) e.x = rnd.range(0.0f, 360.0f);
      if (spin.randomZ) e.z = rnd.range(0.0f, 360.0f);
      o->transform().setLocalEulerAngles(e);
    }
  }

  // Before the start tap, rows are moved along but neither shown nor scored. Afterwards an
  // avoidance level scores each recycled row, even while obstacles are being hidden.
  if (!gameStarted()) return;
  if (showRecycled(placement)) o->setActive(true);
  if (isAvoidanceLevel) increaseScore();
}

// Hides the copies but keeps them in the list, so recycling goes on and shows each again once
// showRecycled allows it.
void SpawnManagerCity::DisappearingObstacles() {
  for (GameObject* o : obstacles)
    if (o) o->setActive(false);
}

// ---- coins -----------------------------------------------------------------------------------

namespace {

// Formats "<text><number>" into a buffer on the stack, so that diagnostics cost no allocation.
void logNumber(std::string_view text, long number) {
  char buffer[96];
  // Caps the text at 72 of the 96 bytes. The 24 left over hold any 64-bit number with its sign, so
  // the conversion below has room; a longer text is cut.
  const std::size_t n = std::min(text.size(), sizeof buffer - 24);
  std::memcpy(buffer, text.data(), n);
  const auto r = std::to_chars(buffer + n, buffer + sizeof buffer, number);
  logLine(std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
}

// The ping-pong of t over [0, length]: rises from 0 to length and falls back, period 2 length.
float pingPongOverTime(double t, float length) {
  // A zero or negative span would make the period useless as a divisor, so the height then stays
  // at the bottom.
  if (length <= 0) return 0;
  const double period = 2.0 * length;
  // Brings t into one period, in double so that long run times keep their fraction. For a length
  // of 2 the period is 4: t = 5 gives m = 1 and a result of 1, and t = 3 gives m = 3 and also 1.
  const double m = t - period * std::floor(t / period);
  return static_cast<float>(length - std::fabs(m - length));
}

// Made once: a lost stage reports its loss on every frame until its segment is recycled.
const std::string kTryAgainBanner = "Try again later!";

// A uniformly random integer from 0 to 100, both ends included.
int percentDraw(Random& rnd) { return rnd.range(0, 101); }

}  // namespace

// Lands half a spacing past the next row to be recycled, so that pickups fall between rows. With
// 10 obstacles 20 apart and beginObstacle at 20 this is 20 + 200 + 10 = 230, between rows 220 and
// 240.
float SpawnManagerCity::beyondFarRow() const {
  const int n = static_cast<int>(obstacles.size());
  const int halfGap = obstacleDistance / 2;  // half the row spacing, rounded down to a whole unit
  return beginObstacle + static_cast<float>(obstacleDistance * n + halfGap);
}

// The same idea, halfway down the list: with 10 obstacles 20 apart and beginObstacle at 20 it
// gives 20 + 100 + 10 = 130, between rows 120 and 140.
float SpawnManagerCity::middleGap() const {
  const int middleRow = static_cast<int>(obstacles.size()) / 2;  // rounded down: a whole row
  const int halfGap = obstacleDistance / 2;                      // rounded down to a whole unit
  return beginObstacle + static_cast<float>(obstacleDistance * middleRow + halfGap);
}

// An owned magnet and a temporary one count alike. On levels that ask for it this runs again on
// the shield event, so a magnet gained in mid-run takes effect.
void SpawnManagerCity::CheckMagnet() {
  Store& store = world().store();
  hasMagnet = store.getInt(keys::kHasMagnet) == 1 || store.getInt(keys::kTempMagnet) == 1;
}

void SpawnManagerCity::CreateCoins() {
  if (!roadPos) return;
  if (!coinTemplate) {
    logLine("Spawner: no coin template; no coin is laid");
    return;
  }
  if (coins.empty()) coins.resize(static_cast<std::size_t>(coinSlots_), nullptr);
  // All coins are made once, hidden at the parking place, and are then only moved and shown.
  // Placing a coin again simply takes it from its last spot.
  for (GameObject*& coin : coins) {
    coin = &world().instantiate(*coinTemplate, roadPos->transformPoint({0, kParkedY, 0}), Quat::identity(),
                                &roadPos->gameObject());
    coin->transform().setLocalPosition({0, kParkedY, 0});
    coin->transform().setLocalEulerAngles({70, 0, 0});
    coin->setActive(false);
  }
}

void SpawnManagerCity::RotateCoin() {
  // Per frame, whatever the frame time.
  static const Quat kTurn = Quat::euler({0, 10, 0});
  for (GameObject* coin : coins)
    if (coin) coin->transform().rotateBy(kTurn);
}

void SpawnManagerCity::RespawnCoin(Vec3 position, bool wallTap, int index) {
  if (index < 0 || index >= static_cast<int>(coins.size())) return;
  GameObject* coin = coins[static_cast<std::size_t>(index)];
  // A level without a coin template or road leaves null slots, so each request for a coin ends
  // quietly here.
  if (!coin || roads.empty()) return;
  Random& rnd = world().random();
  float x;
  float y;
  if (wallTap) {
    // The next segment decides the side: a left one puts the coin at positive x, a right one at
    // negative x. For an ordinary segment the coin is left as it was.
    const Roads& next = roads[static_cast<std::size_t>(nextRoad)];
    if (next.isWallTapLeft())
      x = rnd.range(12.0f, 13.0f);
    else if (next.isWallTapRight())
      x = rnd.range(-12.0f, -11.0f);
    else
      return;
    // 20 and 120 into the segment, on the wall side.
    y = position.y + 20 + static_cast<float>(index) * 100;
  } else {
    coinPlace(position, x, y);
  }
  coin->transform().setLocalPosition({x, y, 0});
  coin->setActive(true);
}

// Shifts the coin by up to 1.5 to either side and moves it on by the level's number of rows. With
// 3 rows of 20, a given y of 130 becomes 190.
void SpawnManagerCity::coinPlace(Vec3 given, float& x, float& y) {
  x = world().random().range(given.x - 1.5f, given.x + 1.5f);
  y = given.y + static_cast<float>(tuning.coinRows * obstacleDistance);
}

Vec3 SpawnManagerCity::pickupPlace() {
  return {world().random().range(-9.0f, 9.0f), beyondFarRow(), kPickupHeight};
}

void SpawnManagerCity::RespawnWallTapCoins() {
  if (roads.empty()) return;
  // Read after RespawnRoads has moved the segment; earlier it would still be the place from the
  // segment's last use.
  const Vec3 segment = roads[static_cast<std::size_t>(nextRoad)].road->transform().localPosition();
  for (int slot : {0, 1}) {
    const int r = percentDraw(world().random());
    // The draw has 101 equally likely values, so a chance of 30 passes for 0 to 29, which is 30 in
    // 101. A chance of 0 shows no coin.
    if (r < coinChance) RespawnCoin(segment, true, slot);
    logNumber("Wall Tap Coin ", r);
  }
}

void SpawnManagerCity::UpdateLoneCoin() {
  // Waits until 20 active rows have been counted. The middle gap passed on is a starting point
  // only, as coinPlace still adds its own rows and sideways shift.
  if (beginCoin < 20) return;
  RespawnCoin({world().random().range(-9.0f, 9.0f), middleGap(), 0}, false, 4);
  beginCoin = 0;
}

void SpawnManagerCity::RespawnCoinsHiding() {
  Random& rnd = world().random();
  // Taken once, so the four coins are spaced from the same origin. On a collect level with a
  // spacing of 20 and a gap of 130, slot 5 lands at 230 and slot 8 at 290.
  const float gap = middleGap();
  for (int slot = 5; slot <= 8 && slot < static_cast<int>(coins.size()); ++slot) {
    GameObject* coin = coins[static_cast<std::size_t>(slot)];
    if (!coin) continue;
    // Avoidance levels spread them every second row from ten rows on; collect levels closer.
    const int m = isAvoidanceLevel ? hidingCoinRows(tuning.hidingCoins, slot) : slot;
    coin->transform().setLocalPosition(
        {rnd.range(-9.0f, 9.0f), gap + static_cast<float>(m * obstacleDistance), 0});
    coin->setActive(true);
  }
}

// ---- pillars ------------------------------------------------------------------------------------

GameObject* SpawnManagerCity::pillarAt(int slot) {
  if (slot < 0 || slot >= static_cast<int>(pillars.size())) return nullptr;
  GameObject*& p = pillars[static_cast<std::size_t>(slot)];
  GameObject* alive = pillarLives_[static_cast<std::size_t>(slot)].get();
  // A kicked pillar may be destroyed while the raw pointer still holds its address. The tracked
  // reference is what tells, so the raw pointer is only compared, not followed, and the slot is
  // cleared for CreatePillars to fill.
  if (!alive || alive != p || alive->isDestroyed()) p = nullptr;
  return p;
}

// The same test for const callers; it reports a dead pillar as null but leaves the slot as it is.
const GameObject* SpawnManagerCity::livePillar(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(pillars.size())) return nullptr;
  const GameObject* alive = pillarLives_[static_cast<std::size_t>(slot)].get();
  if (!alive || alive != pillars[static_cast<std::size_t>(slot)] || alive->isDestroyed()) return nullptr;
  return alive;
}

void SpawnManagerCity::CreatePillars(Vec3 localPosition, Transform* parent) {
  if (pillars.size() < 2) pillars.resize(2, nullptr);
  const Quat turned = Quat::euler(0, 90, 0);
  // Slot 0 is the right pillar and slot 1 the left. RespawnPillar uses its 0-or-1 draw as this
  // index, so the two orders must agree.
  const Template* slotTemplates[2] = {pillarRightTemplate, pillarLeftTemplate};
  for (int slot = 0; slot < 2; ++slot) {
    // A living pillar is kept, which lets this method serve both the set-up and the repair of a
    // single missing one.
    if (pillarAt(slot)) continue;
    const Template* t = slotTemplates[slot];
    if (!t) {
      logLine(std::string("Spawner: no ") + (slot == 0 ? "right" : "left") + " pillar template \"" +
              (slot == 0 ? levelSettings.pillarRight : levelSettings.pillarLeft) + "\"");
      continue;
    }
    GameObject& p = world().instantiate(*t, localPosition, turned);
    p.setActive(false);  // out of sight until a placement shows it
    pillars[static_cast<std::size_t>(slot)] = &p;
    pillarLives_[static_cast<std::size_t>(slot)] = Ref<GameObject>(&p);
  }
  // Both pillars are moved, also one that was already there. After a repair the other pillar
  // therefore shares the new position until RespawnPillar hides it.
  for (int slot = 0; slot < 2; ++slot) {
    GameObject* p = pillarAt(slot);
    if (!p) continue;
    // Keeps its world turn under the container, as it was made.
    p->transform().setParent(parent, true);
    p->transform().setLocalPosition(localPosition);
  }
  beginPillar = 0;
}

// A pillar that is due on a wall-tap segment or during a turn-360 stretch is put off, not dropped:
// the counter is left alone, so the test repeats on each frame until the road is free.
void SpawnManagerCity::UpdatePillars() {
  if (!levelSettings.hasJymkhana || beginPillar < static_cast<float>(limitPillarCount) || roads.empty())
    return;
  if (roads[static_cast<std::size_t>(currentRoad)].isWallTap() ||
      roads[static_cast<std::size_t>(nextRoad)].isWallTap())
    return;
  if (is360) return;
  // With a ballDelay of 1 the first time the limit is reached only raises the counter, and the
  // second brings a pillar. Both branches reset beginPillar, so each wait takes the full row
  // count.
  if (currentBallDelay == ballDelay) {
    RespawnPillar();
    beginPillar = 0;
    // Tells the row chooser that a pillar stretch is on and keeps UpdateTurn360 from starting one
    // of its own.
    isPillar = true;
    currentBallDelay = 0;
  } else {
    ++currentBallDelay;
    beginPillar = 0;
  }
}

void SpawnManagerCity::RespawnPillar() {
  if (!roadPos) return;
  // Kept in a member because the row chooser also needs to know which side the pillar took: 1 is
  // left, 0 is right.
  random = world().random().range(0, 2);
  const Vec3 position{random == 1 ? kLeftPillarX : kRightPillarX, beyondFarRow(), kPillarHeight};
  GameObject* p = pillarAt(random);
  if (!p) {
    // Its ball was kicked and the pillar went with it: make it again.
    CreatePillars(position, roadPos);
    p = pillarAt(random);
  } else {
    p->transform().setLocalPosition(position);
  }
  if (p) p->setActive(true);
  // Hidden last, since the repair above may have moved this pillar to the same spot.
  if (GameObject* other = pillarAt(1 - random)) other->setActive(false);

  const int r = percentDraw(world().random());
  if (r < coinChance) RespawnCoin({random == 1 ? 10.0f : -10.0f, position.y, 0}, false, 3);
  logNumber("Pillars Coin ", r);
}

// ---- the turn-360 pickup ------------------------------------------------------------------------

GameObject* SpawnManagerCity::spawnPickup(const Template* t, Vec3 localPosition) {
  if (!t || !roadPos) return nullptr;
  // Unlike road segments and obstacles, a pickup keeps its template's own rotation. It is set
  // again as the local rotation, so the container's turn does not alter it.
  const Quat turn = t->root().transform().localRotation();
  GameObject& o =
      world().instantiate(*t, roadPos->transformPoint(localPosition), turn, &roadPos->gameObject());
  o.transform().setLocalRotation(turn);
  o.transform().setLocalPosition(localPosition);
  o.setActive(false);
  // Bobs from now on, between its height and the top (the sequence runs on the spawner).
  start(Shaking(Ref<GameObject>(&o), localPosition.z, kPickupTop));
  return &o;
}

void SpawnManagerCity::CreateTurn360() {
  // An empty name means that the car has no such pickup and is not logged; only a named but
  // missing template is. Either way turn360 may be null, which RespawnTurn360 and the tutorial
  // allow for.
  turn360Template = levelSettings.turn360.empty() ? nullptr : findTemplate(levelSettings.turn360);
  turn360 = spawnPickup(turn360Template, {0, kParkedY, kPickupHeight});
  beginTurn360 = 0;
}

void SpawnManagerCity::UpdateTurn360() {
  // Falls due after 15 active rows. As with pillars, the wall-tap and pillar tests below leave the
  // counter alone, so the pickup comes as soon as the road is free.
  if (beginTurn360 < 15 || roads.empty()) return;
  if (roads[static_cast<std::size_t>(currentRoad)].isWallTap() ||
      roads[static_cast<std::size_t>(nextRoad)].isWallTap())
    return;
  if (isPillar) return;
  if (currentTurn360Delay == turn360Delay) {
    RespawnTurn360();
    const int r = percentDraw(world().random());
    // RespawnTurn360 must run first, since the coin takes its starting point from the pickup's new
    // place. coinPlace then moves it on by the level's rows.
    if (r < coinChance && turn360) RespawnCoin(turn360->transform().localPosition(), false, 2);
    logNumber("Turn 360 ", r);
    beginTurn360 = 0;
    is360 = true;
    currentTurn360Delay = 0;
  } else {
    ++currentTurn360Delay;
    beginTurn360 = 0;
  }
}

void SpawnManagerCity::RespawnTurn360() {
  if (!turn360) return;
  const float reach = tuning.turn360X;
  turn360->transform().setLocalPosition(
      {world().random().range(-reach, reach), beyondFarRow(), kPickupHeight});
  turn360->setActive(true);
}

void SpawnManagerCity::UpdateTurn360Tutorial() {
  if (!isGameStartedFirstTime) return;
  // isTutorial360 limits this to one early pickup. It skips the row counter and the delay of
  // UpdateTurn360 but sets is360 just the same, so the obstacle rows make room.
  if (!isTutorial360 && gameStarted() && !isShowntutorial360) {
    // The first game gets a pickup right after the start tap, whatever the stretch.
    RespawnTurn360();
    isTutorial360 = true;
    is360 = true;
  }
  // Compares world positions, as the car and the pickup need not share a parent. The flag set
  // below ends the check, so the tutorial step is requested once.
  if (!isShowntutorial360 && currentCar && turn360 &&
      distance(currentCar->transform().position(), turn360->transform().position()) < 20) {
    if (GameManager* gm = GameManager::instance.get()) gm->SetSecondTutorial();
    isShowntutorial360 = true;
  }
}

// Runs for as long as the pickup exists. The height follows the clock at 3 units a second: between
// heights 1 and 4 a full rise and fall takes 2 seconds.
Sequence SpawnManagerCity::Shaking(Ref<GameObject> go, float minPosition, float maxPosition) {
  for (;;) {
    GameObject* o = go.get();
    if (!o || o->isDestroyed()) co_return;
    // The place is read anew on each frame and only the height replaced, so a respawn that moves
    // the pickup is not undone by the bobbing.
    const Vec3 p = o->transform().localPosition();
    const float up = pingPongOverTime(3.0 * world().time().time, maxPosition - minPosition);
    o->transform().setLocalPosition({p.x, p.y, minPosition + up});
    co_await Wait::NextFrame();
  }
}

// ---- power-ups and the secret car -------------------------------------------------------------

void SpawnManagerCity::CreatePowerUps() {
  Random& rnd = world().random();
  const Vec3 parked{0, kParkedY, kPickupHeight};
  if (isAvoidanceLevel) {
    powerUps.assign(2, nullptr);
    if (levelSettings.hasShield) {
      shieldTemplate = findTemplate(levelSettings.shield);
      powerUps[0] = spawnPickup(shieldTemplate, parked);
    }
    if (levelSettings.hasHiding) {
      hidingTemplate = findTemplate(levelSettings.hideObstaclesPowerUp);
      powerUps[1] = spawnPickup(hidingTemplate, parked);
    }
    // The two in random order: the second is always the other slot.
    const float v = rnd.value();
    // A value of 0.7 gives first 1 and second 0; a value of 0.5 gives first 0 and second 1. The
    // two tests are exact opposites, so the slots cannot coincide.
    firstPowerUp = v > 0.5f ? 1 : 0;
    secondPowerUp = v <= 0.5f ? 1 : 0;
    // Distances from the start position of the road. The ranges do not overlap, so the first
    // power-up is due before the second.
    firstPowerUpPosition = rnd.range(1700, 3200);
    secondPowerUpPosition = rnd.range(5000, 6500);
  } else {
    powerUps.assign(1, nullptr);
    shieldTemplate = findTemplate(levelSettings.shield);
    powerUps[0] = spawnPickup(shieldTemplate, parked);
    firstPowerUp = 0;
    // Marking the second as already set keeps UpdatePowerUps from requesting a slot that this
    // one-entry list does not have.
    setSecondPowerUp = true;  // collect levels have the shield only
    firstPowerUpPosition = rnd.range(1700, 3200);
  }
  logLine("Spawner: power-ups: first " + std::to_string(firstPowerUp) + " at " +
          std::to_string(firstPowerUpPosition) + ", second at " + std::to_string(secondPowerUpPosition));
}

void SpawnManagerCity::UpdatePowerUps() {
  GameManager* gm = GameManager::instance.get();
  const float start = gm ? gm->GetStartRoadPosition() : 0;
  const float z = travelled();
  // With a start of 100 and a position of 2000 this fires once the road has passed 2100. The flag
  // is set before the call, so the request is made once, and the manager's event leads to
  // RespawnPowerUp.
  if (!setFirstPowerUp && z > start + static_cast<float>(firstPowerUpPosition)) {
    setFirstPowerUp = true;
    if (gm) gm->ExecuteOnRespawnPowerUps(firstPowerUp);
  }
  if (!setSecondPowerUp && z > start + static_cast<float>(secondPowerUpPosition)) {
    setSecondPowerUp = true;
    if (gm) gm->ExecuteOnRespawnPowerUps(secondPowerUp);
  }
}

void SpawnManagerCity::RespawnPowerUp(int index) {
  // An index other than the first is taken as the second. The slot is then checked against the
  // list, and a power-up whose template was missing is skipped.
  const int slot = index == firstPowerUp ? firstPowerUp : secondPowerUp;
  if (slot < 0 || slot >= static_cast<int>(powerUps.size())) return;
  GameObject* p = powerUps[static_cast<std::size_t>(slot)];
  if (!p) return;
  p->transform().setLocalPosition(pickupPlace());
  // Its bobbing began when it was made (between the same heights), so the respawn starts
  // none: a level frame makes nothing.
  p->setActive(true);
}

void SpawnManagerCity::UpdateSecretCar() {
  if (setSectetCarObstacle) return;
  GameManager* gm = GameManager::instance.get();
  const float start = gm ? gm->GetStartRoadPosition() : 0;
  // Due once, 10000 past the start position; the flag is set before the placement, so a scene
  // without the obstacle logs it a single time.
  if (travelled() <= start + 10000) return;
  setSectetCarObstacle = true;
  RespawnSecretCarObstacle();
}

void SpawnManagerCity::RespawnSecretCarObstacle() {
  if (!secretCarObstacle) {
    logLine("Spawner: the scene has no secret car obstacle");
    return;
  }
  secretCarObstacle->transform().setLocalPosition(
      {world().random().range(-9.0f, 9.0f), beyondFarRow(), kPickupHeight});
  secretCarObstacle->setActive(true);
}

void SpawnManagerCity::Magnet() {
  if (tuning.magnetDivisor <= 0) return;  // a level without a magnet
  // The pull grows with time: with a divisor of 10, after 5 seconds an object in reach covers half
  // its remaining distance on each frame, and from 10 seconds on it jumps straight to the car.
  ratio += world().time().deltaTime / tuning.magnetDivisor;
  if (!currentCar) return;
  const float f = std::clamp(ratio, 0.0f, 1.0f);
  const Vec3 car = currentCar->transform().position();
  auto pull = [&](GameObject* o, float reach) {
    // Parked or already collected objects are inactive and must stay put, so only visible ones are
    // drawn in.
    if (!o || !o->activeInHierarchy()) return;
    const Vec3 p = o->transform().position();
    if (distance(p, car) < reach) o->transform().setPosition(lerp(p, car, f));
  };
  for (GameObject* coin : coins) pull(coin, kMagnetCoinReach);
  for (GameObject* p : powerUps) pull(p, kMagnetPickupReach);
}

// ---- the wall-tap stage -----------------------------------------------------------------------

CarController* SpawnManagerCity::carController() const {
  return currentCar ? activeCarController(*currentCar) : nullptr;
}

void SpawnManagerCity::SettingWallTapStage() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->WallTapZoneIn();
  // After the first tutorial move, the next zone makes the move once more.
  if (tutorialMove() && tutorialWallTapCount == 1) gm->ShowWallTapTutorial();
}

void SpawnManagerCity::CheckWallTapStageEnd() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  // A crashed car stops the road: a stage it left undecided is not reported lost on every
  // frame from then on (over the finish panel).
  if (currentCar && !currentCar->activeInHierarchy()) return;
  // The win is tested before the loss and sets isWallTapWin at once, so a stage won on the very
  // frame that passes the loss line is not reported lost as well.
  if (gm->IsWallTapFinished() && gm->IsWallTap()) {
    isWallTapWin = true;
    FinishedWallTapWin();
  }
  // Measured from begin, the start of the current segment. The win flag keeps a won stage out for
  // the rest of its segment.
  if (travelled() > begin + kWallTapLoss && !isWallTapWin) {
    gm->WallTapStageFinished(false);
    FinishedWallTapLose();
  }
}

void SpawnManagerCity::FinishedWallTapWin() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  gm->WallTapStage(false);
  if (CarController* c = carController()) start(c->TranslateFromWall());
  gm->IncreaseQuest(QuestInfo::Type::WallTap);
}

void SpawnManagerCity::FinishedWallTapLose() {
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  // The loss is reported again on later frames, so the car's return is started only while the
  // manager still says that a wall tap is on.
  if (gm->IsWallTap()) {
    gm->WallTapStage(false);
    if (CarController* c = carController()) start(c->TranslateFromWall());
  }
  gm->FinishWallTap(kTryAgainBanner);
  gm->WallTapStageFinished(true);
}

void SpawnManagerCity::TutorialWallTap() {
  if (roads.empty() || !currentCar) return;
  const Roads& current = roads[static_cast<std::size_t>(currentRoad)];
  // The tap may come while the wall-tap segment is still ahead, so the next one is used when the
  // current one is ordinary.
  const Roads& segment = current.isWallTap() ? current : roads[static_cast<std::size_t>(nextRoad)];
  // The tutorial allows two moves, at counts 0 and 1; the count is stored below, so it also holds
  // for later runs.
  if (tutorialWallTapCount > 1) return;
  const float x = currentCar->transform().position().x;
  // The car must already be on the wall's half of the road: x = 4 passes for a left segment and
  // fails for a right one. A car at exactly 0 fails for both.
  if (!((segment.isWallTapLeft() && x > 0) || (segment.isWallTapRight() && x < 0))) return;
  if (CarController* c = carController()) start(c->TranslateToWall(kLeftWallX, kRightWallX));
  if (GameManager* gm = GameManager::instance.get()) gm->WallTapStage(true);
  ++tutorialWallTapCount;
  world().store().setInt(keys::kTutorialWallTapCount, tutorialWallTapCount);
}

}  // namespace brak
