// A smaller spawner of its own, with no coins, power-ups, magnet, secret car or tutorials. It is
// not the base of the level spawners: those derive from SpawnManagerCity, and no level row or
// scene holds this one (only its own tests create it). Its ring cycles through the car's road
// templates (three times each, less two), 186 apart; road templates that carry a wall-tap tag are
// its wall-tap segments. The saved "Hardness" (the difficulty the main menu chooses) picks how
// many obstacles cycle and how far apart: the row of `kHardnessRows` as it stands (the level
// spawners scale their own rows by the same table).
#pragma once

#include <array>
#include <vector>

#include "core/catalogue.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "track/obstacle_placement.h"
#include "track/spawner_tuning.h"

namespace brak {

class CarController;

class SpawnManager : public BehaviourOf<SpawnManager> {
 public:
  static constexpr float kRoadSpacing = 186;        // along local y
  static constexpr float kRespawnOffset = 187;      // past `begin`, the next segment is laid
  static constexpr float kWallTapAdvance = 287.2f;  // `begin` grows by this onto a wall-tap segment
  static constexpr float kWallTapPlace = 95.2f;     // a wall-tap next segment lies this past `begin`
  static constexpr float kWallTapLoss = 170;

  // The rows of a saved "Hardness"; one other than 0, 1 or 2 logs one line and gives row 1.
  static ObstacleRows hardness(int saved) {
    return kHardnessRows[static_cast<std::size_t>(hardnessLevel(saved))];
  }

  // --- State ------------------------------------------------------------------------------------
  float commonObstaclesBound = 9;
  std::vector<const Template*> roadTemplates;
  std::vector<GameObject*> roads;  // the ring: templates x 3 - 2 segments
  std::vector<int> roadIndexes;
  std::vector<const Template*> obstacleTemplates;
  std::vector<GameObject*> obstacles;  // the copies of template 0, one per row
  std::vector<GameObject*> levelObstacles;
  const Template* pillarLeftTemplate = nullptr;
  const Template* pillarRightTemplate = nullptr;
  std::vector<GameObject*> pillars;  // slot 0 right, slot 1 left
  const Template* turn360Template = nullptr;
  GameObject* turn360 = nullptr;
  Transform* roadPos = nullptr;  // scene
  Vec3 carSpawnPosition{0, 0.3f, 0};
  const Catalogue* soLevelSettings = nullptr;  // scene
  LevelSettings levelSettings;
  int currentRoad = 0;
  int nextRoad = 1;
  float begin = 0;
  int currentObstacle = 0;
  float beginObstacle = 20;
  int obstacleDistance = 15;
  float beginPillar = 0;
  float beginTurn360 = 0;
  GameObject* currentCar = nullptr;
  bool isWallTapWin = false;
  bool is360 = false;
  bool isPillar = false;
  int limitObstaclesCount = 0;
  int random = 0;
  bool isAvoidanceLevel = true;

  void OnSceneStart() override;
  void OnFrame() override;
  void OnRemap(const RefMap& map) override;

  float travelled() const { return roadPos ? roadPos->position().z : 0.0f; }
  bool isWallTap(int slot) const;

  void InitRoads();
  void RespawnRoads();
  int RandomizeRoads();
  void InitObstacles();
  void RespawnObstacles();
  void CalculateObstaclePosition(int leftPosition, int rightPosition, float leftBound, float rightBound);
  void RespawnPillar();
  void RespawnTurn360();

 private:
  // Moves the obstacle at `currentObstacle` to the row beyond the far end, spins, shows and scores it.
  void placeObstacle(const ObstaclePlacement& placement);
  bool gameStarted() const;
  GameObject& spawnOnRoad(const Template& t, Vec3 localPosition);
  void checkStage();
  CarController* carController() const;
};

}  // namespace brak
