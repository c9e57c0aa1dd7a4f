#include "content/levels.h"

namespace brak::content {

void registerLevelScenes(SceneRegistry& /*scenes*/, TemplateLibrary& /*templates*/, const GameData& /*data*/) {}

}  // namespace brak::content
