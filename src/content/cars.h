// Registers the car templates, one per catalogue car.
#pragma once

#include "core/catalogue.h"
#include "platform/scene.h"

namespace brak::content {

void registerCarTemplates(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data);

}  // namespace brak::content
