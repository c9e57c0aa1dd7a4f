/*
 * Flashes a button by swapping its two stored colours in place and showing whichever is first.
 * `OnEnable` checks the image and colours before starting `Flick`, which relies on both.
 */
#include "ui/button_flick.h"

#include <utility>

#include "core/accessibility.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/store.h"
#include "platform/world.h"

namespace brak {

void ButtonFlick::OnEnable() {
  buttonImage = gameObject().get<Image>();
  if (!buttonImage || buttonColors.size() < 2) {
    logLine("ButtonFlick: " + gameObject().name() + " needs an image and two colours");
    return;
  }
  // Reduced motion: the button keeps its first colour and does not flash.
  if (accessOn(world().store(), AccessOption::ReducedMotion)) {
    buttonImage->color = buttonColors[0];
    return;
  }
  start(Flick());
}

Sequence ButtonFlick::Flick() {
  while (gameObject().activeInHierarchy()) {
    // Swapping before the wait shows the other colour at once.
    temp = buttonColors[0];
    buttonColors[0] = buttonColors[1];
    buttonColors[1] = temp;
    buttonImage->color = buttonColors[0];
    co_await Wait::RealSeconds(kPeriod);
  }
}

}  // namespace brak
