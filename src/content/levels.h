// Registers the 14 level scenes.
#pragma once

#include "core/catalogue.h"
#include "platform/scene.h"

namespace brak::content {

void registerLevelScenes(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data);

}  // namespace brak::content
