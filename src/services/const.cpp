/*
 * Puts the remote switches back to their initial values, leaving the identifiers and the server
 * address as they are.
 */
#include "services/const.h"

namespace brak {

void Const::ResetSwitches() {
  adShow = false;
  permanent_banner = false;
  inference_status = false;
  little_native_ad = false;
  box_status = false;
  table_screen = false;
  table_screen_rate = 50;
  interstitialRate = 0;
  notchHeight = 0;
  forceToExit = false;
  excludeForce = true;
  autoVedio = false;
}

}  // namespace brak
