#include "content/cars.h"

namespace brak::content {

void registerCarTemplates(SceneRegistry& /*scenes*/, TemplateLibrary& /*templates*/, const GameData& /*data*/) {}

}  // namespace brak::content
