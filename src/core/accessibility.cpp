#include "core/accessibility.h"

#include "platform/store.h"
#include "platform/widgets.h"

namespace brak {

std::string_view accessKey(AccessOption option) {
  switch (option) {
    case AccessOption::ColourBlindPalette:
      return keys::kColourBlindPalette;
    case AccessOption::ReducedMotion:
      return keys::kReducedMotion;
    case AccessOption::LargeText:
      return keys::kLargeText;
    case AccessOption::SlowGameSpeed:
      return keys::kSlowGameSpeed;
    case AccessOption::SteeringAssist:
      return keys::kSteeringAssist;
  }
  return keys::kColourBlindPalette;
}

bool accessChangesPlay(AccessOption option) {
  switch (option) {
    case AccessOption::ColourBlindPalette:
    case AccessOption::ReducedMotion:
    case AccessOption::LargeText:
      return false;
    case AccessOption::SlowGameSpeed:
    case AccessOption::SteeringAssist:
      return true;
  }
  return true;
}

bool accessOn(Store& store, AccessOption option) { return store.getInt(accessKey(option)) == 1; }

void applyTextSize(Store& store) {
  Label::textScale() = accessOn(store, AccessOption::LargeText) ? kLargeTextScale : 1.0f;
}

bool toggleAccess(Store& store, AccessOption option) {
  const bool on = !accessOn(store, option);
  store.setInt(accessKey(option), on ? 1 : 0);
  return on;
}

}  // namespace brak
