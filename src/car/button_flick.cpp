/*
 * Makes a button blink by swapping its first two colours at a fixed real-time interval while its
 * object is active.
 */
#include "car/button_flick.h"

#include <utility>

#include "platform/log.h"
#include "platform/object.h"

namespace brak {

void ButtonFlick::OnEnable() {
  buttonImage = gameObject().get<Image>();
  if (!buttonImage || buttonColors.size() < 2) {
    logLine("ButtonFlick: " + gameObject().name() + " needs an image and two colours");
    return;
  }
  start(Flick());
}

Sequence ButtonFlick::Flick() {
  while (gameObject().activeInHierarchy()) {
    // The swap changes buttonColors itself, so entry 0 is the colour now shown.
    temp = buttonColors[0];
    buttonColors[0] = buttonColors[1];
    buttonColors[1] = temp;
    buttonImage->color = buttonColors[0];
    co_await Wait::RealSeconds(kPeriod);
  }
}

}  // namespace brak
