#include "shell/main_menu_controller.h"

#include <string>

#include "core/keys.h"
#include "core/saved_state_init.h"
#include "platform/quality.h"
#include "platform/singleton.h"
#include "platform/store.h"
#include "platform/world.h"

namespace brak {

void MainMenuController::OnCreate() {
  claimInstance(instance, this);
  world().setTimeScale(1);

  Store& store = world().store();
  if (store.hasKey(keys::kQuality)) {
    QualitySettings::setLevel(store.getInt(keys::kQuality), true);
  } else {
    store.setInt(keys::kQuality, 2);
    QualitySettings::setLevel(2, true);
  }

  const Catalogue& cars = *soLevelSettings;
  runFirstLaunchInit(store, cars);
  const int current = store.getInt(keys::kCurrentCar);
  levelSettings = &cars.cars[static_cast<std::size_t>(current >= 0 && current < cars.size() ? current : 0)];

  store.setInt(keys::carUnlock(cars.cars.front().carName), 1);

  coins = store.getInt(keys::kCoins);
  if (coinText) coinText->text = std::to_string(coins);
}

}  // namespace brak
