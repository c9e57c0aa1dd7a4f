/*
 * Turns the stored larger-text option into the scale all labels share.
 */
#include "core/accessibility.h"

#include "platform/widgets.h"

namespace brak {

void applyTextSize(Store& store) {
  Label::textScale() = accessOn(store, AccessOption::LargeText) ? kLargeTextScale : 1.0f;
}

}  // namespace brak
