#include "content/fade_panels.h"

namespace brak::content {

void registerFadePanels(SceneRegistry& /*scenes*/, TemplateLibrary& /*templates*/, const GameData& /*data*/) {}

}  // namespace brak::content
