// The level spawner (reference variant of the City level). At scene start it creates the player's
// car and every object the track will need; during the run it creates nothing and recycles those
// objects ahead of the car: a ring of 13 road segments of which two are shown, and a window of
// obstacle rows. All track objects are children of the road container `roadPos`, whose world z
// is the distance travelled and whose local y runs along the road (larger y lies further ahead),
// local x across it (+x is the player's left) and local z up.
//
// Sections: set-up (creation, enable, scene start), the frame loop, the road ring, obstacles,
// and the steps of coins, pickups and the wall-tap stage that build on this class.
#pragma once

#include <array>
#include <vector>

#include "core/catalogue.h"
#include "core/types.h"
#include "platform/behaviour.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "track/obstacle_placement.h"
#include "track/roads.h"
#include "track/spawner_tuning.h"

namespace brak {

class CarController;
class GameManager;

// Tags of the obstacles and the zombies' walking state.
inline constexpr const char* kObstacleTag = "Obstacle";
inline constexpr const char* kZombieTag = "Zombie";
inline constexpr const char* kSnowmanTag = "Snowman";
inline constexpr const char* kZombieWalkState = "Zombie_Walk";

class SpawnManagerCity : public BehaviourOf<SpawnManagerCity> {
 public:
  // The spawner of the running level, for tools that look at the track (the trace). Claimed on
  // creation, released when the spawner goes.
  static inline Ref<SpawnManagerCity> active;

  static constexpr int kRoadCount = 13;
  static constexpr float kRoadLength = 230;         // along local y
  static constexpr float kRoadRespawnOffset = 205;  // past `begin`, the next segment is laid
  static constexpr int kObstacleCount = 10;         // collect mode, and the reference's avoidance rows
  static constexpr int kCollectCount = 6;
  static constexpr int kAvoidCount = 4;
  static constexpr float kParkedY = -100;  // local y of objects parked out of sight

  // --- State, in the order the game declares it ------------------------------------------------
  float commonObstaclesBound = 14;  // per-variant half-width for obstacle placement (B)
  std::vector<const Template*> roadTemplates;
  std::vector<Roads> roads;      // the ring, kRoadCount segments
  std::vector<int> roadIndexes;  // ring slots from which the next segment is drawn
  std::vector<const Template*> obstacleTemplates;
  std::vector<GameObject*> obstacles;       // one per row; [currentObstacle] sits at beginObstacle
  std::vector<GameObject*> levelObstacles;  // every obstacle copy made at scene start
  std::vector<GameObject*> obstaclesCollect;
  std::vector<GameObject*> obstaclesAvoid;
  const Template* pillarLeftTemplate = nullptr;
  const Template* pillarRightTemplate = nullptr;
  std::vector<GameObject*> pillars;  // slot 0 right template, slot 1 left template
  const Template* turn360Template = nullptr;
  GameObject* turn360 = nullptr;
  const Template* coinTemplate = nullptr;   // scene
  std::vector<GameObject*> coins;           // 9 coins with fixed roles
  GameObject* secretCarObstacle = nullptr;  // scene
  bool setSectetCarObstacle = false;
  const Template* shieldTemplate = nullptr;
  const Template* hidingTemplate = nullptr;
  std::vector<GameObject*> powerUps;  // slot 0 shield, slot 1 hiding
  int firstPowerUp = 0;
  int secondPowerUp = 1;
  int firstPowerUpPosition = 0;  // travel past the run's start
  int secondPowerUpPosition = 0;
  bool setFirstPowerUp = false;
  bool setSecondPowerUp = false;
  bool hasMagnet = false;
  float ratio = 0;               // scene start value
  Transform* roadPos = nullptr;  // scene: the road container
  Vec3 carSpawnPosition{0, 0.53f, 0};
  const Catalogue* soLevelSettings = nullptr;  // scene: every car's record, by car index
  LevelSettings levelSettings;
  int currentRoad = 0;
  int nextRoad = 1;
  float begin = 0;  // local y at which the current segment starts
  int currentObstacle = 0;
  float beginObstacle = 0;  // local y of the nearest row not yet recycled
  int obstacleDistance = 20;
  float startWallTapObstaclesOffset = 0;
  float finishWallTapObstacleOffset = 0;
  float beginPillar = 0;  // counted obstacle recycles since the last pillar
  float beginTurn360 = 0;
  float beginCoin = 0;
  GameObject* currentCar = nullptr;
  bool isWallTapWin = false;
  bool is360 = false;
  bool isPillar = false;
  int limitObstaclesCount = 0;
  int limitPillarCount = 0;
  int random = 0;  // side of the last pillar: 0 or 1
  bool isAvoidanceLevel = true;
  int coinChance = 50;         // scene: percent
  int wallTapRandomDelay = 0;  // scene: wall-tap draws to reject before one is accepted
  int currentWallTapRandomDelay = 0;
  int turn360Delay = 0;  // scene
  int currentTurn360Delay = 0;
  int ballDelay = 0;  // scene
  int currentBallDelay = 0;
  bool isGameStartedFirstTime = false;
  bool isTutorial360 = false;
  bool isShowntutorial360 = false;
  bool isFirstWallTap = false;
  int tutorialWallTapCount = 0;
  // The variants of five levels also re-read the magnet flags when the shield is checked.
  bool checkMagnetOnCheckShield = false;
  // The level's row (scene): its numbers and switches. `applyTuning` also sets the fields that
  // the row decides (B, the car's position, the CheckMagnet subscription).
  SpawnerTuning tuning;
  void applyTuning(const SpawnerTuning& row);

  // --- Moments ---------------------------------------------------------------------------------
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnSceneStart() override;
  void OnFrame() override;
  void OnDestroy() override;
  void OnRemap(const RefMap& map) override;

  // The distance travelled: the road container's world z (0 without a container).
  float travelled() const;
  // The car record of this run: "TempCar" while a temporary gift is on, else "Current Car".
  // An index outside `soLevelSettings` logs one line and falls back to car 0.
  void ChooseLevelSettings();

  // --- Road ring -------------------------------------------------------------------------------
  virtual void InitRoads();
  virtual void RespawnRoads();
  // Positions in `roadIndexes`.
  virtual int RandomizeRoads(int currentSlot);
  virtual int FirstRandomWallTap();

  // --- Obstacles -------------------------------------------------------------------------------
  virtual void InitObstacles();
  // Avoidance mode: the copies of the car's templates that the level's row asks for.
  virtual void CreateAvoidanceObstacles(int count);
  void SettingObstacles(int startIndex);
  void SettingObstaclePosition();
  void SettingObstaclesAvoidence();
  void SettingObstaclesCollect();
  void Shuffle(std::vector<GameObject*>& array);
  virtual void RespawnObstacles();
  virtual void RespawnObstaclesCollect();
  void CalculateObstaclePosition(int leftPosition, int rightPosition, float leftBound, float rightBound);
  // Handler of OnHide: hides every cycling obstacle; each shows again when recycled later.
  void DisappearingObstacles();

  // --- Coins, pillars, pickups and the wall-tap stage --------------------------------------------
  // Coin slots: 0 and 1 the wall-tap coins, 2 behind a turn-360 pickup, 3 beside a pillar, 4 the
  // lone coin, 5 to 8 laid out when obstacle hiding starts.
  static constexpr int kCoinCount = 9;
  static constexpr float kPickupHeight = 1.25f;   // local z of floating pickups
  static constexpr float kPickupTop = 2;          // the highest point of their bobbing
  static constexpr float kPillarHeight = -4.6f;   // local z of a pillar's origin
  static constexpr float kLeftPillarX = 8.7f;     // slot 1
  static constexpr float kRightPillarX = -20.2f;  // slot 0
  static constexpr float kWallTapLoss = 170;      // past `begin`: a stage not won by then is lost
  static constexpr float kLeftWallX = 11.9f;      // where the car rides the walls
  static constexpr float kRightWallX = -11.25f;
  static constexpr float kMagnetCoinReach = 50;
  static constexpr float kMagnetPickupReach = 60;

  virtual void CheckMagnet();
  virtual void CreatePillars(Vec3 localPosition, Transform* parent);
  virtual void CreateTurn360();
  virtual void CreateCoins();
  virtual void CreatePowerUps();
  virtual void RotateCoin();
  virtual void RespawnCoinsHiding();       // handler of OnHide
  virtual void RespawnPowerUp(int index);  // handler of OnRespawnPowerUps
  virtual void TutorialWallTap();          // handler of OnTutorialWallTap
  virtual void SettingWallTapStage();      // the next segment becomes a wall-tap stage
  virtual void CheckWallTapStageEnd();     // win or loss while on a wall-tap segment
  virtual void RespawnWallTapCoins();      // coins of the new next segment, if wall-tap
  virtual void UpdateLoneCoin();           // frame step: coin 4 every 20 counted recycles
  virtual void UpdatePillars();            // frame step: the pillar slalom
  virtual void UpdateTurn360();            // frame step: the turn-360 pickup
  virtual void UpdateTurn360Tutorial();    // frame step: first game only
  virtual void UpdatePowerUps();           // frame step: first and second power-up
  virtual void UpdateSecretCar();          // frame step: the secret car obstacle
  virtual void Magnet();                   // frame step while `hasMagnet`

  // Places coin slot `index`: on the wall side of the next segment (wallTap), else near
  // `position` two rows further on.
  virtual void RespawnCoin(Vec3 position, bool wallTap, int index);
  virtual void RespawnPillar();
  virtual void RespawnTurn360();
  virtual void RespawnSecretCarObstacle();
  virtual void FinishedWallTapWin();
  virtual void FinishedWallTapLose();
  // Bobs `go` between local heights minPosition and maxPosition, at 3 units a second, forever.
  Sequence Shaking(Ref<GameObject> go, float minPosition, float maxPosition);

  // Row positions along the road (local y): between the rows beyond the far row, and the gap in
  // the middle of the rows.
  float beyondFarRow() const;
  float middleGap() const;
  // The pillar in `slot`, or null once its ball kick has destroyed it (`pillars` may still hold
  // the gone pointer until the next placement; read the slots through these).
  GameObject* pillarAt(int slot);
  const GameObject* livePillar(int slot) const;

 protected:
  // Whether the run controller reports a started run / active obstacle hiding (false without one).
  bool gameStarted() const;
  bool hidingObstacles() const;
  int raceCount() const;
  void increaseScore();
  const Template* findTemplate(const std::string& name) const;
  void claimActive();
  // A hidden copy under the road container at a local position, upright in the world.
  GameObject& spawnOnRoad(const Template& t, Vec3 localPosition);
  std::array<const Template*, kObstacleCount> collectModeTemplates() const;
  bool obstaclesReady() const;
  // The placement ladder's rows of this level, and the side of the wall-tap window that the
  // distance travelled z lies in (+1 left, -1 right, 0 none).
  PlacementLadder ladder() const;
  int windowSide(float z) const;
  // Outside wall-tap windows and stretches: the whole road (winding roads: the lane band).
  virtual ObstacleRow freeRow() const;
  // Moves the obstacle at `currentObstacle` to the row beyond the far end, spins, shows and scores it.
  void placeObstacle(const ObstaclePlacement& placement);
  virtual void advanceObstacle();
  // Whether a recycled obstacle is shown once the run has started (hiding off); `placement.edges`
  // tells that a turn-360 stretch was under way when it was recycled.
  virtual bool showRecycled(const ObstaclePlacement& placement) const;
  // The road template of the ring, by the row's choice.
  const Template* ringTemplate() const;
  // The x range of a plain coin or power-up: the given x +- 1.5 (winding roads: the lane band).
  virtual void coinPlace(Vec3 given, float& x, float& y);
  virtual Vec3 pickupPlace();
  // Whether the wall-tap tutorial move is made on this level.
  bool tutorialMove() const { return tuning.wallTapTutorialMove; }

  // The car's controller that drives (touch first), or null.
  CarController* carController() const;
  // A hidden copy of `t` under the road container, turned by the template's own rotation there.
  GameObject* spawnPickup(const Template* t, Vec3 localPosition);

  std::array<Ref<GameObject>, 2> pillarLives_;  // tell when a pillar was destroyed
  Subscription onHideObstacles_;
  Subscription onHideCoins_;
  Subscription onRespawnPowerUps_;
  Subscription onTutorialWallTap_;
  Subscription onCheckShield_;
  bool carChosen_ = false;         // the record has been chosen once
  int chosenCar_ = 0;              // from this car index
  Ref<GameManager> subscribedTo_;  // the run controller whose events we listen to
  int coinSlots_ = kCoinCount;
};

}  // namespace brak
