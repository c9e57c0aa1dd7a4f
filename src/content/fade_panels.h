// Registers each car's fade panel.
#pragma once

#include "core/catalogue.h"
#include "platform/scene.h"

namespace brak::content {

void registerFadePanels(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data);

}  // namespace brak::content
