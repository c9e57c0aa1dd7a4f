// The "Settings" and "Credits" scenes.
#pragma once

#include "platform/scene.h"

namespace brak::content {

void registerSettingsScenes(SceneRegistry& scenes);

}  // namespace brak::content
