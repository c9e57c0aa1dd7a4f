// Registers every scene builder and template of the game: what a scene editor would hold.
#pragma once

#include <string>

#include "core/catalogue.h"
#include "platform/scene.h"

namespace brak::content {

// The scene the game boots into first. It creates the persistent services, then loads
// `firstScene`.
inline constexpr const char* kBootScene = "Boot";

// `data` must outlive the registry: scenes hold pointers into it.
void registerAll(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data,
                 const std::string& firstScene);
// registerAll in two parts: every scene and template but the boot scene, which alone depends on
// the session (its first scene), and then the boot scene.
void registerScenes(SceneRegistry& scenes, TemplateLibrary& templates, const GameData& data);
void registerBootScene(SceneRegistry& scenes, const std::string& firstScene);

}  // namespace brak::content
