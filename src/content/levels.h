// Registers the 14 level scenes, one per `Levels` name, and the run's effect templates.
#pragma once

#include "core/catalogue.h"
#include "platform/scene.h"

namespace brak::content {

// Names of the run's effect templates.
inline constexpr const char* kCarCrashFx = "fx/carCrash";
inline constexpr const char* kPlayerDeath = "fx/playerDeath";
inline constexpr const char* kShieldExplode = "fx/shieldExplode";
inline constexpr const char* kZombieDeath = "fx/zombieDeath";

void registerLevelScenes(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data);

}  // namespace brak::content
