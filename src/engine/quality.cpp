#include "platform/quality.h"

#include <algorithm>

namespace brak {

void QualitySettings::setLevel(int level, bool /*applyExpensiveChanges*/) {
  // Nothing is costly to rebuild until a renderer is attached, so both forms set the level.
  level_ = std::clamp(level, 0, count() - 1);
}

}  // namespace brak
