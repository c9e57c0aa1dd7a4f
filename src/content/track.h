// Registers road segments, obstacles and the other track templates, and sets up a level's
// spawner with its scene values.
#pragma once

#include "core/catalogue.h"
#include "platform/scene.h"
#include "track/spawn_manager_city.h"

namespace brak::content {

// One template per road and obstacle name that any car of the catalogue uses.
void registerTrackTemplates(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data);

// Scene values of the spawner.
inline constexpr int kSpawnerCoinChance = 50;         // percent
inline constexpr int kSpawnerWallTapRandomDelay = 1;  // every second wall-tap draw is accepted
inline constexpr int kSpawnerTurn360Delay = 1;
inline constexpr int kSpawnerBallDelay = 1;

// Adds the level's spawner to `holder` (call it inside the scene builder, so that the values
// are in place before the spawner's creation step runs): the road container tagged "MainRoad",
// every car's record, the scene values above and the row of `level` (which also picks the
// spawner's kind), with the coin template and the secret car obstacle.
SpawnManagerCity& addSpawner(GameObject& holder, Transform& roadContainer, const GameData& data,
                             Levels level = Levels::City);
void configureSpawner(SpawnManagerCity& spawner, Transform& roadContainer, const GameData& data);

// The level's own scenery beside the road, whichever car drives it: tiles a segment long under
// the road container, carried ahead of the car as it leaves them. The car's road templates give
// only the road itself (surface, markings, shoulders, walls).
void addScenery(World& world, Transform& roadContainer, Levels level);

}  // namespace brak::content
