// The "Settings" and "Credits" scenes.
#pragma once

#include "platform/scene.h"

namespace brak {
struct GameData;
}

namespace brak::content {

// `data` (the cars and quests the reset of the progress clears) outlives the registry.
void registerSettingsScenes(SceneRegistry& scenes, const GameData& data);

}  // namespace brak::content
