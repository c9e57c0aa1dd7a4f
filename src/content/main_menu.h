// The menu scenes: the main menu (the hub), and the settings and credits pages that lead back
// to it.
#pragma once

#include "core/catalogue.h"
#include "platform/scene.h"

namespace brak::content {

// Registers "MainMenu", "Settings" and "Credits".
void registerMenuScenes(SceneRegistry& scenes, const GameData& data);

}  // namespace brak::content
