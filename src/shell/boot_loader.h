// The first scene's one behaviour of its own: once the persistent services of the first scene
// exist, it loads the scene the game opens on (the main menu, or the one asked for).
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/world.h"

namespace brak {

class BootLoader : public BehaviourOf<BootLoader> {
 public:
  std::string firstScene = "MainMenu";

  void OnSceneStart() override { world().loadScene(firstScene); }
};

}  // namespace brak
