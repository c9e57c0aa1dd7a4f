// The main menu's controller: the hub every screen returns to. On creation it applies the saved
// graphics quality, runs the saved state's first-launch initialisation, unlocks the starting car
// and shows the coin balance.
#pragma once

#include <cstdint>

#include "core/catalogue.h"
#include "core/types.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace brak {

class MainMenuController : public BehaviourOf<MainMenuController> {
 public:
  // The controller of the current main menu; claimed on creation when empty.
  static inline Ref<MainMenuController> instance;

  // Scene-editor values.
  Label* coinText = nullptr;
  const Catalogue* soLevelSettings = nullptr;  // the car catalogue

  // Taken at creation.
  std::int32_t coins = 0;
  const LevelSettings* levelSettings = nullptr;  // record of the current car

  void OnCreate() override;
  void OnRemap(const RefMap& m) override { m(coinText); }
};

}  // namespace brak
