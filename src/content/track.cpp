#include "content/track.h"

namespace brak::content {

void registerTrackTemplates(SceneRegistry& /*scenes*/, TemplateLibrary& /*templates*/, const GameData& /*data*/) {}

}  // namespace brak::content
