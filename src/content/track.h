// Registers road segments, obstacles and the other track templates.
#pragma once

#include "core/catalogue.h"
#include "platform/scene.h"

namespace brak::content {

void registerTrackTemplates(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data);

}  // namespace brak::content
