// Registers the level scenes, one per level row (core/level_info.h), and the run's effect
// templates.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/level_info.h"
#include "platform/scene.h"

namespace brak::content {

// Names of the run's effect templates.
inline constexpr const char* kCarCrashFx = "fx/carCrash";
inline constexpr const char* kPlayerDeath = "fx/playerDeath";
inline constexpr const char* kShieldExplode = "fx/shieldExplode";
inline constexpr const char* kZombieDeath = "fx/zombieDeath";

// What a level row lacks for its scene to be built, one sentence each: what the row itself lacks
// (levelRowProblems), a sky in the looks table, a style in the music table and a spawner strategy
// of its road's kind. Empty when the level can be built.
std::vector<std::string> levelSceneProblems(const LevelInfo& row);
// The road templates, in the row's build, that a car driving the level has and `templates` (the
// track templates as registered) lacks, one sentence each.
std::vector<std::string> levelTemplateProblems(const LevelInfo& row, const TemplateLibrary& templates,
                                               const GameData& data);

// One scene per row, named after its scene; a row with problems logs each and gets no scene.
void registerLevelScenes(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data,
                         std::span<const LevelInfo> rows = kLevelInfos);

}  // namespace brak::content
